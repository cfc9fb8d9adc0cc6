#include "playback/RecordingFileName.h"

#include <QFile>
#include <gtest/gtest.h>

namespace soramado {
namespace {

struct NameCase {
    const char* label;
    QString title;
    QString fileName;
};

// Titles hold tabs and newlines: test listings show the label instead.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class RecordingFileNameCases : public ::testing::TestWithParam<NameCase> {};

TEST_P(RecordingFileNameCases, IsSafeInTheWorkingDirectory) {
    const QString name = recordingFileName(GetParam().title);
    EXPECT_EQ(name, GetParam().fileName);
    EXPECT_LE(QFile::encodeName(name.section(QLatin1Char('/'), -1)).size(), kMaxFileNameBytes);
}

const QString kLongJapanese = QString(300, QChar(0x3042));  // "あ" x 300, 900 bytes

INSTANTIATE_TEST_SUITE_P(
    Titles, RecordingFileNameCases,
    ::testing::Values(
        NameCase{"Japanese", "朝の音楽 第1回", "朝の音楽 第1回.m4a"},
        NameCase{"ForbiddenCharacters", "AC/DC: Live*?<>|\\", "AC_DC_ Live______.m4a"},
        NameCase{"Quotes", "He said \"hi\"", "He said _hi_.m4a"},
        NameCase{"ControlCharacters", "tab\there\nnew\x7f", "tab_here_new_.m4a"},
        // C1 controls go too; the no-break space after them is a character like any other.
        NameCase{"C1ControlCharacters", QStringLiteral("a\u0080b\u009fc\u00a0d"), QStringLiteral("a_b_c\u00a0d.m4a")},
        // A zero-width no-break space is a character of the title like any other, first or not.
        NameCase{"ZeroWidthNoBreakSpace", QStringLiteral("\ufeff\u671d\ufeff"),
                 QStringLiteral("\ufeff\u671d\ufeff.m4a")},
        NameCase{"LeadingDash", "-y -i evil", "./-y -i evil.m4a"},
        NameCase{"LeadingSlash", "/-starts after slash", "_-starts after slash.m4a"},
        // Never hidden, never "." nor "..": leading dots and an empty title become "_".
        NameCase{"Empty", "", "_.m4a"}, NameCase{"Dot", ".", "_.m4a"}, NameCase{"Dots", "..", "__.m4a"},
        NameCase{"LeadingDots", "...rc.d", "___rc.d.m4a"}, NameCase{"InnerDotsStay", "Vol. 2...", "Vol. 2....m4a"},
        NameCase{"SlashDotDot", "../up", "___up.m4a"},
        // Bidirectional controls would make the name read backwards, ".m4a" included.
        NameCase{"RightToLeftOverride", QString::fromUtf16(u"news\u202Egpj.exe"), "news_gpj.exe.m4a"},
        NameCase{"EmbeddingsAndIsolates",
                 QString::fromUtf16(u"a\u202Ab\u202Bc\u202Cd\u202De\u2066f\u2067g\u2068h\u2069i"),
                 "a_b_c_d_e_f_g_h_i.m4a"},
        NameCase{"LongJapanese", kLongJapanese, QString(83, QChar(0x3042)) + ".m4a"},
        // The emoji would pass the limit: it goes whole, never half a surrogate pair.
        NameCase{"EmojiPastTheLimit", QString(250, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80"),
                 QString(250, QLatin1Char('a')) + ".m4a"},
        // Shortening stops at the first character that does not fit: the shorter "b" after
        // it is not kept either.
        NameCase{"ShorteningStopsAtTheFirstMisfit", QString(250, QLatin1Char('a')) + QChar(0x3042) + "b",
                 QString(250, QLatin1Char('a')) + ".m4a"},
        NameCase{"EmojiAtTheLimit", QString(247, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80"),
                 QString(247, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80") + ".m4a"}));

}  // namespace
}  // namespace soramado
