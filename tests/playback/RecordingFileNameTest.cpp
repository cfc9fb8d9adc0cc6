#include "RecordingFileName.h"

#include <QFile>
#include <gtest/gtest.h>

namespace soramado {
namespace {

struct NameCase {
    QString title;
    QString fileName;
};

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
        NameCase{"朝の音楽 第1回", "朝の音楽 第1回.m4a"},
        NameCase{"AC/DC: Live*?<>|\\", "AC_DC_ Live______.m4a"},
        NameCase{"He said \"hi\"", "He said _hi_.m4a"},
        NameCase{"tab\there\nnew\x7f", "tab_here_new_.m4a"},
        NameCase{"-y -i evil", "./-y -i evil.m4a"},
        NameCase{"/-starts after slash", "_-starts after slash.m4a"},
        NameCase{"", ".m4a"},
        NameCase{"..", "...m4a"},
        NameCase{kLongJapanese, QString(83, QChar(0x3042)) + ".m4a"},
        // The emoji would pass the limit: it goes whole, never half a surrogate pair.
        NameCase{QString(250, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80"),
                 QString(250, QLatin1Char('a')) + ".m4a"},
        NameCase{QString(247, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80"),
                 QString(247, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80") + ".m4a"}));

}  // namespace
}  // namespace soramado
