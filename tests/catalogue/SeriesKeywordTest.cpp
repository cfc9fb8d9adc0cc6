// The keyword that follows one series: written out for a few titles, and matching its own
// title and no other among look-alikes, as the series search matches it.
#include "catalogue/KeywordMatcher.h"
#include "catalogue/SeriesKeyword.h"

#include <gtest/gtest.h>

#include <vector>

namespace soramado {
namespace {

struct KeywordText {
    const char* name;
    QString title;
    QString keyword;
};

TEST(SeriesTitleKeyword, IsTheTitleEscapedAndAnchoredOnOneLine) {
    const KeywordText cases[] = {
        {"Plain", "Late Jazz Club", "^Late Jazz Club\\z"},
        {"Japanese", "朝のジャズ", "^朝のジャズ\\z"},
        {"Brackets", "Late Jazz Club (Live) [2]", "^Late Jazz Club \\(Live\\) \\[2\\]\\z"},
        {"EverySyntaxCharacter", "\\^$.|?*+()[]{}", "^\\\\\\^\\$\\.\\|\\?\\*\\+\\(\\)\\[\\]\\{\\}\\z"},
        {"QuoteMarkers", "a\\Qb\\Ec", "^a\\\\Qb\\\\Ec\\z"},
        {"PunctuationLeftAlone", "A-B/C #1 & \"D\", E's", "^A-B/C #1 & \"D\", E's\\z"},
        {"LineBreaks", "a\nb\r\u2028c\u0085", "^a\\x{a}b\\x{d}\\x{2028}c\\x{85}\\z"},
        {"Controls", "\tx\x1b\x7f", "^\\x{9}x\\x{1b}\\x{7f}\\z"},
        {"Empty", "", "^\\z"},
    };
    for (const KeywordText& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(seriesTitleKeyword(c.title).toStdString(), c.keyword.toStdString());
    }
}

bool matches(const QString& keyword, const QString& title) {
    KeywordMatcher matcher(keyword);
    return matcher.matches(std::u16string_view(reinterpret_cast<const char16_t*>(title.utf16()), title.size()));
}

// Titles that differ from each other by what a careless keyword would let through: case, a
// part, a line break after it, a character a pattern would read as syntax.
const std::vector<QString> kLookAlikes = {
    "Late Jazz Club",
    "late jazz club",
    "Late Jazz Club 2",
    "The Late Jazz Club",
    "Late Jazz Club\n",
    "Late Jazz Club\r\n",
    "Late Jazz Club\u2028",
    "Late Jazz Club ",
    "A.B",
    "AxB",
    "a|b",
    "a",
    "b",
    "(x)",
    "x",
    "a\\Eb",
    "a\\\\Eb",
    "$5 * 2",
    "朝のジャズ",
    "朝のジャズ（再）",
    "1\n2",
    "😀",
};

TEST(SeriesTitleKeyword, MatchesItsOwnTitleAndNoOther) {
    for (const QString& followed : kLookAlikes) {
        const QString keyword = seriesTitleKeyword(followed);
        SCOPED_TRACE(keyword.toStdString());
        for (const QString& title : kLookAlikes)
            EXPECT_EQ(matches(keyword, title), title == followed) << "title: " << title.toStdString();
    }
}

}  // namespace
}  // namespace soramado
