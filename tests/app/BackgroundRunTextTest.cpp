// The words under the background switch: how the last run ended, in soramado-cli's own exit
// code meanings, and why nothing records in the background.
#include "CliProcess.h"
#include "app/BackgroundRunText.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace soramado;
using namespace soramado::test;

namespace {

// A reachable timer whose last run has ended with the given result name and exit status; every
// other field keeps its default.
BackgroundTimerStatus ended(const QString& result, int status) {
    BackgroundTimerStatus s;
    s.reach = BackgroundTimerStatus::Reach::Known;
    s.lastEnded = true;
    s.lastResult = result;
    s.lastExitStatus = status;
    return s;
}

TEST(BackgroundRunText, HowTheLastRunEnded) {
    struct Case {
        const char* result;
        int status;
        const char* words;
    };
    // Codes 3 to 5 get soramado-cli's meanings, while an unlisted 9 gets only its number. For
    // "signal" the status is the signal's number, and an unfamiliar result such as exec-condition
    // is shown by its name.
    const Case cases[] = {
        {"success", 0, "done"},
        {"exit-code", 3, "failed: no network, or the catalogue failed (exit code 3)"},
        {"exit-code", 4,
         "failed: a recording failed, an episode was missed, or the library or music folder cannot be used (exit code "
         "4)"},
        {"exit-code", 5, "failed: another run kept the library locked (exit code 5)"},
        {"exit-code", 9, "failed: exit code 9"},
        {"signal", 9, "killed by signal 9"},
        {"timeout", 0, "stopped: it ran longer than its time limit"},
        {"oom-kill", 0, "ended by the out-of-memory killer"},
        {"exec-condition", 0, "ended: exec-condition"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        EXPECT_EQ(lastRunEnd(ended(c.result, c.status)).toStdString(), c.words);
    }
}

// Every code soramado-cli --help lists has words here; one it adds later shows up as missing.
TEST(BackgroundRunText, KnowsEveryExitCodeTheCommandLineLists) {
    // The temporary directory serves as HOME and the XDG folders, so the run reads no real user's
    // settings.
    QTemporaryDir home;
    const CliRun help = runCli(home.path(), {"--help"});
    ASSERT_EQ(help.code, 0) << help.err;
    const QString text = QString::fromStdString(help.out);
    const QString table = text.mid(text.indexOf("Exit codes:"));
    ASSERT_FALSE(table.isEmpty());
    QList<int> codes;
    // A table row is two spaces, the code, then two spaces; MultilineOption lets ^ match at the
    // start of each line.
    static const QRegularExpression line(QStringLiteral(R"(^  (\d+)  )"), QRegularExpression::MultilineOption);
    for (auto match = line.globalMatch(table); match.hasNext();) codes << match.next().captured(1).toInt();
    // The codes must be exactly 0 to 7, in order, so a code added to the help fails here until it
    // is listed.
    EXPECT_EQ(codes, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Words beginning "exit code" are the fallback for a code with no meaning, as "failed: exit
    // code 9" shows above.
    for (int code : codes) EXPECT_FALSE(exitCodeMeaning(code).startsWith("exit code")) << code;
}

TEST(BackgroundRunText, SaysWhenTheRunsAreAndWhyThereAreNone) {
    using Reach = BackgroundTimerStatus::Reach;
    // The detail is shown in parentheses after the reason.
    BackgroundTimerStatus noSystemd;
    noSystemd.reach = Reach::NoSystemd;
    noSystemd.detail = "there is no user bus";
    EXPECT_EQ(backgroundRunText(noSystemd).toStdString(),
              "There is no user systemd here (there is no user bus), so nothing records in the background. Use "
              "\"Record now\", or run soramado-cli watch from a scheduler of your own.");
    BackgroundTimerStatus missing;
    missing.reach = Reach::NotInstalled;
    missing.detail = "No such file or directory";
    EXPECT_EQ(backgroundRunText(missing).toStdString(),
              "systemd does not know soramado-watch.timer (No such file or directory): install soramado's package, "
              "or copy the unit files into ~/.config/systemd/user.");

    // Both times are local and appear as yyyy-MM-dd HH:mm in the text.
    const QDateTime next(QDate(2026, 12, 20), QTime(6, 4), Qt::LocalTime);
    const QDateTime last(QDate(2026, 12, 20), QTime(0, 3), Qt::LocalTime);
    BackgroundTimerStatus on = ended("exit-code", 3);
    on.enabled = on.active = true;
    on.nextRun = next;
    on.lastRun = last;
    EXPECT_EQ(backgroundRunText(on).toStdString(),
              "Next run: 2026-12-20 06:04. Last run: 2026-12-20 00:03, failed: no network, or the catalogue failed "
              "(exit code 3).");
    // With a run going on, the text leads with that run and drops the last run's outcome, keeping
    // only its time.
    on.running = true;
    EXPECT_EQ(backgroundRunText(on).toStdString(),
              "A run is going on now. Next run: 2026-12-20 06:04. Last run: 2026-12-20 00:03.");
    // A reachable timer with every other field at its default reads as switched off, with no run
    // yet.
    BackgroundTimerStatus off;
    off.reach = Reach::Known;
    EXPECT_EQ(backgroundRunText(off).toStdString(), "Switched off. No run yet.");
}

}  // namespace
