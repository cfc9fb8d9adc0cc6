/*
 * Turns the subscriptions file into usable keywords. Each line's keyword is test-compiled through
 * KeywordMatcher. A keyword that throws KeywordError is set aside with its line number and error
 * instead of being kept.
 */
#include "recorder/SubscriptionKeywords.h"

#include "library/Subscriptions.h"

namespace soramado {

std::optional<KeywordError> keywordProblem(const QString& keyword) {
    try {
        KeywordMatcher matcher(keyword);
        // Compiled at the first title: an empty one costs nothing.
        matcher.matches(u"");
    } catch (const KeywordError& error) {
        return error;
    }
    return std::nullopt;
}

FollowedKeywords followedKeywords(const QString& path) {
    FollowedKeywords followed;
    for (Subscriptions::Line& line : Subscriptions(path).numberedList()) {
        // The keyword is moved out in both branches; the line is not read again afterwards.
        if (std::optional<KeywordError> problem = keywordProblem(line.keyword))
            followed.passedOver.push_back({line.number, std::move(line.keyword), std::move(*problem)});
        else followed.keywords << std::move(line.keyword);
    }
    return followed;
}

}  // namespace soramado
