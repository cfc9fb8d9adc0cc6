// The followed keywords, in the keys.txt format.

#include "LibraryTesting.h"
#include "QtPrinters.h"
#include "common/AppError.h"
#include "library/LibraryError.h"
#include "library/Subscriptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace soramado {
namespace {

using test::fileBytes;
using test::writeBytes;

// <path> stands for the file's own path.
const QString kLine1NotUtf8 = QStringLiteral("<path> line 1: not UTF-8; save it as UTF-8");

// Uses lstat, so a symbolic link reports its own mode, not its target's. Masking with 07777 keeps
// the permission bits plus setuid, setgid and sticky, and drops the file-type bits, so a plain
// file created 0600 (st_mode 0100600) gives 0600. A path that cannot be stat'ed gives -1.
int modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Each test gets its own temporary directory. The file sits one folder down, in "soramado", and
// nothing creates that folder until write() is called, so a test that never writes starts with
// neither folder nor file.
class SubscriptionsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder() const { return dir.filePath(QStringLiteral("soramado")); }
    QString path() const { return folder() + QStringLiteral("/subscriptions.txt"); }
    void write(const QByteArray& bytes) {
        // A fatal assertion inside a void helper returns only from the helper, not from the test
        // that called it.
        ASSERT_TRUE(QDir().mkpath(folder()));
        writeBytes(path(), bytes);
    }
    // Everything in the folder but the file itself: a change must leave no temporary behind.
    QStringList others() const {
        // Hidden is included so dot-prefixed temporaries are counted too. NoDotAndDotDot keeps "."
        // and ".." out of the list. A folder that does not exist gives an empty list.
        QStringList names = QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("subscriptions.txt"));
        return names;
    }
};

// bytes is written to the file unchanged, and keywords is the exact list that list() must return
// for it.
struct ReadCase {
    const char* name;
    const char* bytes;
    QStringList keywords;
};

// Makes gtest failure output name the case instead of dumping the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class SubscriptionsRead : public SubscriptionsTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SubscriptionsRead, ReadsKeywordsAsTheWindowReadsKeysTxt) {
    write(GetParam().bytes);
    EXPECT_EQ(Subscriptions(path()).list(), GetParam().keywords);
}

// All three line ends (LF, CRLF, lone CR) split lines, and so does a missing final line end. Only
// one leading byte order mark is skipped; a second one stays in the first keyword as U+FEFF. Empty
// lines are dropped, but spaces inside a line are kept. The lambda's name becomes the test-name
// suffix, so each name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Files, SubscriptionsRead,
    ::testing::Values(ReadCase{"Lf", "ラジオ\n^News$\n", {"ラジオ", "^News$"}},
                      ReadCase{"CrLf", "ラジオ\r\n^News$\r\n", {"ラジオ", "^News$"}},
                      ReadCase{"CrOnly", "ラジオ\r^News$\r", {"ラジオ", "^News$"}},
                      ReadCase{"NoLastLineEnd", "ラジオ\n^News$", {"ラジオ", "^News$"}},
                      ReadCase{"ByteOrderMarkPassedOver", "\xEF\xBB\xBFラジオ\n", {"ラジオ"}},
                      ReadCase{
                          "SecondMarkIsText", "\xEF\xBB\xBF\xEF\xBB\xBFラジオ\n", {QStringLiteral("\uFEFFラジオ")}},
                      ReadCase{"EmptyLinesPassedOver", "\n\nラジオ\n\n^News$\n\n", {"ラジオ", "^News$"}},
                      ReadCase{"SpacesKept", " talk \n", {" talk "}}, ReadCase{"Empty", "", {}}),
    [](const auto& tested) { return std::string(tested.param.name); });

// With no file, list() is empty and remove() answers false. Neither call creates the file.
TEST_F(SubscriptionsTest, NoFileMeansNoKeywords) {
    EXPECT_EQ(Subscriptions(path()).list(), QStringList());
    EXPECT_FALSE(Subscriptions(path()).remove(QStringLiteral("ラジオ")));
    EXPECT_FALSE(QFile::exists(path()));
}

// A change: the file before, the call, what it answers, the file after.
struct ChangeCase {
    const char* name;
    // When this is null, neither the folder nor the file exists, so a successful add must create
    // both.
    const char* before;  // nullptr: no file
    bool add;
    const char* keyword;
    // The bool that add() or remove() must return; after is the exact file content expected
    // afterwards.
    bool answer;
    const char* after;
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class SubscriptionsChange : public SubscriptionsTest, public ::testing::WithParamInterface<ChangeCase> {};

// The whole file is compared byte for byte, so line ends and the byte order mark must survive each
// rewrite.
TEST_P(SubscriptionsChange, WritesTheWholeFileAnew) {
    const ChangeCase& c = GetParam();
    if (c.before != nullptr) write(c.before);
    Subscriptions subscriptions(path());

    const QString keyword = QString::fromUtf8(c.keyword);
    EXPECT_EQ(c.add ? subscriptions.add(keyword) : subscriptions.remove(keyword), c.answer);

    EXPECT_EQ(fileBytes(path()), QByteArray(c.after));
    // The rewrite must leave nothing else in the folder, such as a temporary or backup copy.
    EXPECT_EQ(others(), QStringList());
}

// An add appends using the file's own line end and keeps its mark, and it first ends an
// unterminated last line ("a" plus "b" gives "a\nb\n"). Matching is exact and case-sensitive. A
// remove drops every equal line and leaves an empty file, not a missing one. "a.*" is not treated
// as a pattern, and "a" does not match "a b".
INSTANTIATE_TEST_SUITE_P(
    Changes, SubscriptionsChange,
    ::testing::Values(ChangeCase{"AddToNoFile", nullptr, true, "ラジオ", true, "ラジオ\n"},
                      ChangeCase{"AddAppends", "a\n", true, "ラジオ", true, "a\nラジオ\n"},
                      ChangeCase{"AddAfterALastLineWithoutEnd", "a", true, "b", true, "a\nb\n"},
                      ChangeCase{"AddKeepsMarkAndCrLf",
                                 "\xEF\xBB\xBF"
                                 "a\r\nb\r\n",
                                 true, "c", true,
                                 "\xEF\xBB\xBF"
                                 "a\r\nb\r\nc\r\n"},
                      ChangeCase{"AddTwiceIsRefused", "a\nラジオ\n", true, "ラジオ", false, "a\nラジオ\n"},
                      ChangeCase{"AddOtherCaseIsNew", "news\n", true, "News", true, "news\nNews\n"},
                      ChangeCase{"RemoveExactLine", "a\nラジオ\nb\n", false, "ラジオ", true, "a\nb\n"},
                      ChangeCase{"RemoveEveryCopy", "a\nb\na\n", false, "a", true, "b\n"},
                      ChangeCase{"RemoveLastLeavesEmptyFile", "a\n", false, "a", true, ""},
                      ChangeCase{"RemoveKeepsMarkAndCrLf",
                                 "\xEF\xBB\xBF"
                                 "a\r\nb\r\n",
                                 false, "a", true,
                                 "\xEF\xBB\xBF"
                                 "b\r\n"},
                      ChangeCase{"RemoveAbsentChangesNothing", "a\nb\n", false, "a.*", false, "a\nb\n"},
                      ChangeCase{"RemoveNeedsTheWholeLine", "a b\n", false, "a", false, "a b\n"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Refused changes: an error with the expected message, and the file as it was.
struct RefusalCase {
    const char* name;
    const char* before;
    bool add;
    const char* keyword;
    // Compared with kindName(). message may hold "<path>", which the test replaces with the real
    // path before comparing.
    const char* kind;
    QString message;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class SubscriptionsRefusal : public SubscriptionsTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SubscriptionsRefusal, SaysWhyAndLeavesTheFile) {
    const RefusalCase& c = GetParam();
    write(c.before);
    Subscriptions subscriptions(path());

    try {
        const QString keyword = QString::fromUtf8(c.keyword);
        // The return value is discarded; getting to ADD_FAILURE means the call did not throw.
        c.add ? subscriptions.add(keyword) : subscriptions.remove(keyword);
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.kindName(), c.kind);
        EXPECT_EQ(error.message(), QString(c.message).replace(QStringLiteral("<path>"), path()));
    }
    // Whether the refusal comes from the keyword or from the file's encoding, the file must be
    // left exactly as it was.
    EXPECT_EQ(fileBytes(path()), QByteArray(c.before));
    EXPECT_EQ(others(), QStringList());
}

// Keywords that are empty or contain LF or CR are refused. A file whose first line is not UTF-8
// refuses every change, even removing "b", which is a valid line.
INSTANTIATE_TEST_SUITE_P(
    Refusals, SubscriptionsRefusal,
    ::testing::Values(RefusalCase{"EmptyKeyword", "a\n", true, "", "ELibraryError",
                                  QStringLiteral("An empty keyword would follow every series.")},
                      RefusalCase{"KeywordWithLf", "a\n", true, "b\nc", "ELibraryError",
                                  QStringLiteral("A keyword is one line; this one holds a line break.")},
                      RefusalCase{"KeywordWithCr", "a\n", true, "b\rc", "ELibraryError",
                                  QStringLiteral("A keyword is one line; this one holds a line break.")},
                      RefusalCase{"AddToLatin1File", "caf\xE9\n", true, "b", "EEncodingError", kLine1NotUtf8},
                      RefusalCase{"RemoveFromLatin1File", "caf\xE9\nb\n", false, "b", "EEncodingError", kLine1NotUtf8}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(SubscriptionsTest, AFileThatIsNotUtf8IsAnEncodingErrorNamingFileAndLine) {
    write("ラジオ\n\x82\xa0\n");
    try {
        Subscriptions(path()).list();
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.kindName(), "EEncodingError");
        EXPECT_EQ(error.message(), path() + QStringLiteral(" line 2: not UTF-8; save it as UTF-8"));
    }
}

// None of the three levels exists beforehand, so add() must create both folders (0700) and the
// file (0600).
TEST_F(SubscriptionsTest, CreatesAPrivateFolderAndFile) {
    const QString nested = dir.filePath(QStringLiteral("config/soramado/subscriptions.txt"));

    EXPECT_TRUE(Subscriptions(nested).add(QStringLiteral("ラジオ")));

    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("config"))), 0700);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("config/soramado"))), 0700);
    EXPECT_EQ(modeOf(nested), 0600);
}

TEST_F(SubscriptionsTest, AChangeKeepsTheFilesMode) {
    write("a\n");
    // Set to a mode different from the 0600 a new file gets, so the check shows the rewrite kept
    // the existing mode rather than recreating it.
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);

    Subscriptions(path()).add(QStringLiteral("b"));

    EXPECT_EQ(modeOf(path()), 0644);
}

TEST_F(SubscriptionsTest, ReadsThroughASymbolicLinkButNeverWritesThroughIt) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString target = dir.filePath(QStringLiteral("dotfiles-subscriptions.txt"));
    writeBytes(target, "a\n");
    // path() becomes a link that points to target.
    ASSERT_TRUE(QFile::link(target, path()));
    Subscriptions subscriptions(path());

    EXPECT_EQ(subscriptions.list(), QStringList{QStringLiteral("a")});
    try {
        subscriptions.add(QStringLiteral("b"));
        ADD_FAILURE() << "no error";
    } catch (const LibraryError& error) {
        EXPECT_EQ(error.message(), path() + QStringLiteral(" is a symbolic link; it was left as it is. Replace it "
                                                           "with the file it points to to change it here."));
    }
    // After the refused add, the link is still a link, its target's bytes are unchanged, and no
    // temporary is left behind.
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(fileBytes(target), QByteArray("a\n"));
    EXPECT_EQ(others(), QStringList());
}

}  // namespace
}  // namespace soramado
