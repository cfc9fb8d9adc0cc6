#include "app/Following.h"

#include "catalogue/KeywordMatcher.h"
#include "catalogue/SeriesKeyword.h"
#include "common/AppError.h"

namespace soramado {

namespace {

// A line a watch run would pass over (it does not compile, or its matching runs away) follows
// nothing: it is not counted.
bool keywordMatches(const QString& keyword, const QString& title) {
    try {
        KeywordMatcher matcher(keyword);
        return matcher.matches(std::u16string_view(reinterpret_cast<const char16_t*>(title.utf16()),
                                                   static_cast<std::size_t>(title.size())));
    } catch (const AppError&) {
        return false;
    }
}

}  // namespace

Following::SeriesFollowing Following::series(const QString& title) const {
    SeriesFollowing found;
    const QString own = seriesTitleKeyword(title);
    for (const QString& keyword : subscriptions_.list()) {
        if (keyword == own) found.own = true;
        else if (!found.through.contains(keyword) && keywordMatches(keyword, title)) found.through.append(keyword);
    }
    return found;
}

bool Following::keywordFollowed(const QString& keyword) const { return subscriptions_.list().contains(keyword); }

bool Following::followSeries(const QString& title) { return subscriptions_.add(seriesTitleKeyword(title)); }

bool Following::followKeyword(const QString& keyword) {
    // One that does not compile is refused before it is written, as subscribe refuses it.
    KeywordMatcher matcher(keyword);
    matcher.matches(u"");
    return subscriptions_.add(keyword);
}

bool Following::stopFollowingSeries(const QString& title) { return subscriptions_.remove(seriesTitleKeyword(title)); }

bool Following::stopFollowingKeyword(const QString& keyword) { return subscriptions_.remove(keyword); }

}  // namespace soramado
