#include "recorder/SubscriptionKeywords.h"

#include "common/AppError.h"
#include "library/Subscriptions.h"
#include "recorder/CatalogueReading.h"
#include "recorder/RecorderError.h"

#include <exception>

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
        if (std::optional<KeywordError> problem = keywordProblem(line.keyword))
            followed.passedOver.push_back({line.number, std::move(line.keyword), std::move(*problem)});
        else {
            followed.keywords << std::move(line.keyword);
            followed.lines.push_back(line.number);
        }
    }
    return followed;
}

namespace {

// The keyword error a walk over the feed ended with, when that is what ended it.
std::optional<KeywordError> keywordFailure(const RecorderError& error) {
    try {
        if (error.cause()) std::rethrow_exception(error.cause());
    } catch (const AppError& cause) {
        if (cause.kind() == ErrorKind::RegularExpressionError) return KeywordError(cause.message(), cause.reason());
    }
    return std::nullopt;
}

}  // namespace

std::vector<BadSubscription> passOverRunawayKeywords(CatalogueSession& session, FollowedKeywords& followed) {
    std::vector<BadSubscription> passed;
    try {
        // One walk for all: the usual case costs no more than the run's own.
        followedSeries(session, followed.keywords);
        return passed;
    } catch (const RecorderError& error) {
        if (!keywordFailure(error)) throw;
    }
    FollowedKeywords kept;
    for (qsizetype i = 0; i < followed.keywords.size(); ++i) {
        try {
            seriesMatching(session, followed.keywords[i]);
        } catch (const RecorderError& error) {
            std::optional<KeywordError> problem = keywordFailure(error);
            if (!problem) throw;
            passed.push_back({followed.lines[static_cast<std::size_t>(i)], followed.keywords[i], std::move(*problem)});
            continue;
        }
        kept.keywords << followed.keywords[i];
        kept.lines.push_back(followed.lines[static_cast<std::size_t>(i)]);
    }
    followed.keywords = std::move(kept.keywords);
    followed.lines = std::move(kept.lines);
    followed.passedOver.insert(followed.passedOver.end(), passed.begin(), passed.end());
    return passed;
}

}  // namespace soramado
