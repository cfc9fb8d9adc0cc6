// The two start-up files: how their bytes become lines, and what start-up takes from them.
#include "QtPrinters.h"
#include "common/AppError.h"
#include "common/TextDecoding.h"
#include "startup/Startup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace soramado;

namespace {

// WriteOnly truncates, so the loops can reuse one name. QFile closes when it leaves scope, before
// the path is read.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

void makeExecutable(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Each case has a name for failure messages, the raw bytes, and the lines expected after decoding
// and splitting.
struct LineCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

}  // namespace

// These cases set the line rules. One leading mark is dropped. CR, LF and CR LF each end one line.
// A final break adds no line. Lines are never trimmed or deduplicated. A second mark stays in the
// text as U+FEFF.
TEST(TextFiles, KeywordFileLines) {
    const LineCase cases[] = {
        {"mark, CR LF, empty line inside", "\xEF\xBB\xBFnews\r\n\r\njazz\r\n", {"news", "", "jazz"}},
        {"lone CR and lone LF", "a\rb\nc", {"a", "b", "c"}},
        {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
        {"final break adds no line", "a\n", {"a"}},
        {"two final breaks add one", "a\n\n", {"a", ""}},
        {"empty file", "", {}},
        {"only a mark", "\xEF\xBB\xBF", {}},
        {"no trimming, repeats kept", " a \t\na\na", {" a \t", "a", "a"}},
        {"Japanese", "\xE3\x83\x8B\xE3\x83\xA5\xE3\x83\xBC\xE3\x82\xB9\n", {QStringLiteral("ニュース")}},
        {"a second mark is text",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "a",
         {QStringLiteral("\uFEFFa")}},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const auto lines = readKeywordFile(writeFile(dir, "keys.txt", c.bytes));
        // Every file here exists, so each gives a list, even the empty ones.
        ASSERT_TRUE(lines.has_value()) << c.name;
        EXPECT_EQ(*lines, c.lines) << c.name;
    }
}

TEST(TextFiles, KeywordFileMissingOrBroken) {
    QTemporaryDir dir;
    // A missing path and a directory of that name both give no value, not an exception.
    EXPECT_FALSE(readKeywordFile(dir.filePath("keys.txt")).has_value());
    // A directory of that name is no file.
    QDir(dir.path()).mkdir("keys.txt");
    EXPECT_FALSE(readKeywordFile(dir.filePath("keys.txt")).has_value());

    for (const QByteArray& bytes : {QByteArray("caf\xE9\n"), QByteArray("\xFF\xFEk\0e\0y\0", 8),
                                    QByteArray("\xED\xA0\x80"), QByteArray("\xC0\xAF")}) {
        const QString path = writeFile(dir, "bad.txt", bytes);
        // If readKeywordFile returns, ADD_FAILURE records it. Any exception that is not an
        // AppError escapes and fails the test.
        try {
            readKeywordFile(path);
            ADD_FAILURE() << "accepted " << bytes.toHex().constData();
        } catch (const AppError& error) {
            EXPECT_EQ(error.kindName(), "EEncodingError");
            EXPECT_EQ(error.message(), text::invalidUtf8Message());
        }
    }
}

// keys.txt is read as every small file soramado reads: a file that never ends (here, one over
// the limit) is refused with the window's file-open error instead of being read whole.
TEST(TextFiles, AnOversizedKeywordFileIsRefusedAsUnopenable) {
    QTemporaryDir dir;
    // 2 MiB of one byte is over the 1 MiB limit named in the reason. The file is refused as an
    // open error before any decoding.
    const QString path = writeFile(dir, "keys.txt", QByteArray(2 * 1024 * 1024, 'a'));
    try {
        readKeywordFile(path);
        ADD_FAILURE() << "read a keyword file of 2 MiB";
    } catch (const AppError& error) {
        EXPECT_EQ(error.kindName(), "EFOpenError");
        // Only the start of the message is checked: the path between the two fixed Japanese parts.
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("ファイル ") + path + QStringLiteral(" を開けません。")))
            << error.message().toStdString();
        EXPECT_TRUE(error.reason().contains(QStringLiteral("larger than 1 MiB"))) << error.reason().toStdString();
    }
}

TEST(TextFiles, ByteOrderMarkDecoding) {
    const LineCase cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF/opt/ff\xE3\x83\x84\r\nrest", {QStringLiteral("/opt/ffツ"), "rest"}},
        {"UTF-16LE mark", QByteArray("\xFF\xFE/\0o\0p\0t\0\r\0\n\0x\0", 16), {"/opt", "x"}},
        {"UTF-16BE mark", QByteArray("\xFE\xFF\0/\0o\0p\0t\0\n\0y", 14), {"/opt", "y"}},
        {"no mark: the locale's encoding", "/usr/local/bin\n", {"/usr/local/bin"}},
    };
    for (const auto& c : cases) {
        // The view takes the explicit size, so the zero bytes in the UTF-16 cases are kept. A view
        // built from a C string would stop at the first zero.
        const std::string_view bytes(c.bytes.constData(), static_cast<std::size_t>(c.bytes.size()));
        EXPECT_EQ(text::splitLines(text::decodeByByteOrderMark(bytes)), c.lines) << c.name;
    }
    // A UTF-8 mark does not turn off checking: bytes after it that are not UTF-8 still throw.
    EXPECT_THROW(text::decodeByByteOrderMark("\xEF\xBB\xBF\xFF"), AppError);
}

// Each test gets fresh directories: the default ffmpeg place, the folder holding ffmpegdir.txt,
// and a folder that file may name.
class FfmpegDiscovery : public ::testing::Test {
protected:
    QTemporaryDir defaultDir;
    QTemporaryDir work;
    QTemporaryDir otherDir;
    QString dirFile() const { return work.filePath("ffmpegdir.txt"); }
    FfmpegLocation locate() const { return locateFfmpeg(defaultDir.path(), dirFile()); }
};

TEST_F(FfmpegDiscovery, DefaultPlaceWinsAndTheFileIsNotRead) {
    makeExecutable(defaultDir.filePath("ffmpeg"));
    writeFile(work, "ffmpegdir.txt", "");  // would fail if it were read
    const FfmpegLocation found = locate();
    EXPECT_FALSE(found.missing);
    EXPECT_EQ(found.ffmpegPath, defaultDir.filePath("ffmpeg"));
    EXPECT_EQ(found.ffplayPath, defaultDir.filePath("ffplay"));
}

TEST_F(FfmpegDiscovery, FirstLineOfTheFileNamesTheDirectory) {
    makeExecutable(otherDir.filePath("ffmpeg"));
    // Only the first line counts. Its CR LF is removed and /elsewhere is ignored. ffplay is
    // expected beside ffmpeg even though none exists there.
    writeFile(work, "ffmpegdir.txt", (otherDir.path() + "\r\n/elsewhere\r\n").toUtf8());
    const FfmpegLocation found = locate();
    EXPECT_FALSE(found.missing);
    EXPECT_EQ(found.ffmpegPath, otherDir.path() + "/ffmpeg");
    EXPECT_EQ(found.ffplayPath, otherDir.path() + "/ffplay");

    // The separator is always inserted, even after one already there.
    writeFile(work, "ffmpegdir.txt", (otherDir.path() + "/").toUtf8());
    // The path is joined as directory + "/" + name, so a trailing slash gives "//".
    EXPECT_EQ(locate().ffmpegPath, otherDir.path() + "//ffmpeg");
}

TEST_F(FfmpegDiscovery, MissingCases) {
    // When ffmpeg is found nowhere, missing is set and nothing is thrown.
    EXPECT_TRUE(locate().missing);  // neither place, no file

    writeFile(work, "ffmpegdir.txt", otherDir.path().toUtf8());
    EXPECT_TRUE(locate().missing);  // the directory holds no ffmpeg

    // A file named ffmpeg without the execute bit does not count.
    writeFile(otherDir, "ffmpeg", "not executable");
    EXPECT_TRUE(locate().missing);

    // The line is taken untrimmed: a trailing blank names another directory.
    makeExecutable(otherDir.filePath("ffmpeg"));
    writeFile(work, "ffmpegdir.txt", (otherDir.path() + " ").toUtf8());
    EXPECT_TRUE(locate().missing);
}

TEST_F(FfmpegDiscovery, EmptyDirectoryFileFailsStartUp) {
    // An empty file has no first line, so locate throws EStringListError instead of reporting
    // missing.
    writeFile(work, "ffmpegdir.txt", "");
    try {
        locate();
        FAIL() << "an empty ffmpegdir.txt has no first line";
    } catch (const AppError& error) {
        EXPECT_EQ(error.kindName(), "EStringListError");
    }
}
