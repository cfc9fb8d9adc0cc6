// Following series and keywords from the window's context menus: what the subscriptions file
// holds afterwards, as the real soramado-cli lists it.
#include "CatalogueServer.h"
#include "CliProcess.h"
#include "ListClicks.h"
#include "NextBox.h"
#include "WindowFixture.h"
#include "app/FollowMenus.h"
#include "app/RecordingsWindow.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>

using namespace soramado;
using namespace soramado::test;

namespace {

// Every corner made here has corner_site_id "01", so the series differ only by series_site_id.
// Their titles go into the JSON unescaped.
std::string corner(int id, const std::string& title, const std::string& siteId) {
    return R"({"id":)" + std::to_string(id) + R"(,"title":")" + title +
           R"(","radio_broadcast":"R1","corner_name":"","onair_date":"","started_at":"","series_site_id":")" + siteId +
           R"(","corner_site_id":"01"})";
}

// "Late Jazz" matches the first two titles and "Piano" only the third. "Late Jazz Club" is a
// prefix of "Late Jazz Club (Live)", so only an anchored keyword can tell those two apart.
const std::string kNewArrivals = R"({"corners":[)" + corner(1, "Late Jazz Club", "J1") + "," +
                                 corner(2, "Late Jazz Club (Live)", "J2") + "," + corner(3, "Morning Piano", "P1") +
                                 "]}";

// What a menu offers: each entry's text (separators empty) and whether it can be chosen.
struct Entry {
    // An empty string stands for a separator.
    QString text;
    bool enabled;
    // The defaulted == compares both fields, so whole lists of entries can be checked with one
    // EXPECT_EQ.
    bool operator==(const Entry&) const = default;
};

// Lets gtest print an Entry in failure messages. An entry that cannot be chosen is marked "
// (off)".
void PrintTo(const Entry& e, std::ostream* out) { *out << e.text.toStdString() << (e.enabled ? "" : " (off)"); }

}  // namespace

class FollowWindow : public WindowFixture {
protected:
    CatalogueServer server;

    // The feed body is set before the window is shown, so the first search already finds it.
    void SetUp() override {
        useCatalogue(server);
        server.setBody(CatalogueServer::kNewArrivalsPath, kNewArrivals);
        showWindow();
    }

    QListWidget* seriesList() { return control<QListWidget>("ListBox2"); }
    QComboBox* keywordBox() { return control<QComboBox>("ComboBox1"); }

    // The menu that popped up, once it shows.
    static QMenu* poppedUpMenu() {
        QMenu* menu = nullptr;
        // The lambda stores the popup as a side effect while the wait polls for up to 5000 ms. If
        // the wait times out, a failure is recorded and nullptr is returned, which callers check
        // with ASSERT_NE.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 5000));
        return menu;
    }
    // The menu's entries up to the edit field's own.
    static std::vector<Entry> entries(QMenu* menu, int count = 5) {
        // The default count of 5 covers the three follow entries, the separator and "Recordings…".
        // It leaves out whatever follows them, such as the edit field's own actions. A menu with
        // fewer actions gives a shorter list.
        std::vector<Entry> out;
        const QList<QAction*> actions = menu->actions();
        for (int i = 0; i < count && i < actions.size(); ++i)
            out.push_back({actions[i]->isSeparator() ? QString() : actions[i]->text(), actions[i]->isEnabled()});
        return out;
    }
    // The ASSERTs in this helper end only the helper, not the calling test. A text that matches no
    // action falls through to ADD_FAILURE.
    static void choose(QMenu* menu, const QString& text) {
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->text() != text) continue;
            ASSERT_TRUE(action->isEnabled()) << text.toStdString();
            // The QPointer becomes null once the QMenu object is destroyed, and the wait below
            // checks for exactly that.
            const QPointer<QMenu> closed(menu);
            menu->close();
            action->trigger();
            // As between two clicks of a user: the closed menu is gone before the next one.
            EXPECT_TRUE(QTest::qWaitFor([&] { return closed.isNull(); }, 5000));
            return;
        }
        ADD_FAILURE() << "no entry " << text.toStdString();
    }
    QMenu* seriesMenuOn(int row) {
        rightClickRow(seriesList(), row);
        return poppedUpMenu();
    }

    QByteArray subscriptionsFile() const {
        QFile file(subscriptionsPath());
        // When the file cannot be opened, this returns "(none)", so a test can check that no file
        // was ever written.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }
    void writeSubscriptions(const QByteArray& bytes) const {
        // The parent directory is created first so that the write below does not fail on a fresh
        // home directory.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(subscriptionsPath()).absolutePath()));
        QFile file(subscriptionsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // What `soramado-cli subscriptions` lists, one keyword a line.
    std::string listedByTheCommandLine() const {
        // Runs the command-line program against the test's own home directory, so it reads the
        // same subscriptions file the window writes.
        const CliRun run = runCli(home.path(), {"subscriptions"});
        EXPECT_EQ(run.code, 0) << run.err;
        return run.out;
    }
};

TEST_F(FollowWindow, FollowingASeriesFromItsMenuWritesWhatTheCommandLineLists) {
    search("Late Jazz");
    ASSERT_EQ(rows("ListBox2"), (QStringList{"Late Jazz Club", "Late Jazz Club (Live)"}));
    // The box is edited after the search: the series list follows the keyword it was filled with.
    keywordBox()->setCurrentText("Piano");

    // Row 1 is "Late Jazz Club (Live)".
    QMenu* menu = seriesMenuOn(1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "SeriesMenu");
    EXPECT_EQ(entries(menu), (std::vector<Entry>{{"Follow this series", true},
                                                 {"Follow this keyword", true},
                                                 {"Stop following", false},
                                                 {"", true},
                                                 {"Recordings\u2026", true}}));
    // A screen reader hears each entry by its own name.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->child(0)->text(QAccessible::Name), "Follow this series");
    EXPECT_EQ(spoken->child(2)->text(QAccessible::Name), "Stop following");
    choose(menu, "Follow this series");

    // The series is stored as its title anchored with ^ and \z, with the parentheses escaped. It
    // does not use "Piano", which was typed into the box after the search.
    EXPECT_EQ(subscriptionsFile(), "^Late Jazz Club \\(Live\\)\\z\n");
    EXPECT_EQ(listedByTheCommandLine(), "^Late Jazz Club \\(Live\\)\\z\n");

    // Followed now: the menu says so. The other series is not followed by that keyword.
    menu = seriesMenuOn(1);
    // The series is followed now, so "Follow this series" is off and "Stop following" is on.
    EXPECT_EQ(
        entries(menu, 3),
        (std::vector<Entry>{{"Follow this series", false}, {"Follow this keyword", true}, {"Stop following", true}}));
    menu->close();
    // Row 0's title "Late Jazz Club" does not match the anchored "(Live)" entry, so this series is
    // still unfollowed.
    menu = seriesMenuOn(0);
    EXPECT_EQ(
        entries(menu, 3),
        (std::vector<Entry>{{"Follow this series", true}, {"Follow this keyword", true}, {"Stop following", false}}));
    choose(menu, "Follow this keyword");
    // The keyword added is "Late Jazz", the one the list was filled with. It is appended after the
    // existing line.
    EXPECT_EQ(listedByTheCommandLine(), "^Late Jazz Club \\(Live\\)\\z\nLate Jazz\n");

    // Followed through "Late Jazz" too now: asked, and kept.
    NextBox keep([](QMessageBox* question) { question->button(QMessageBox::No)->click(); });
    choose(seriesMenuOn(1), "Stop following");
    EXPECT_TRUE(keep.seen);
    // Only the anchored line goes. "Late Jazz" stays because the question was answered No.
    EXPECT_EQ(listedByTheCommandLine(), "Late Jazz\n");
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join('\n').toStdString();
}

TEST_F(FollowWindow, StoppingASeriesAlsoFollowedThroughAKeywordAsksBeforeTheKeywordGoes) {
    // "Late Jazz Club" is followed twice here: through "Jazz" and through its own anchored line.
    // "Piano" follows another series.
    writeSubscriptions("Jazz\n^Late Jazz Club\\z\nPiano\n");
    search("Jazz|Piano");
    ASSERT_EQ(rows("ListBox2").first(), "Late Jazz Club");

    {
        NextBox no([](QMessageBox* question) { question->button(QMessageBox::No)->click(); });
        // The first stop removes the anchored line and then asks about "Jazz". The test answers
        // No, and No is the default button.
        choose(seriesMenuOn(0), "Stop following");
        EXPECT_TRUE(no.seen);
        EXPECT_EQ(no.text.toStdString(),
                  "\u201CLate Jazz Club\u201D is also followed through this keyword, which may follow other series "
                  "too:\n\nJazz\n\nStop following it as well?");
        EXPECT_EQ(no.defaultButton, QMessageBox::No);
    }
    EXPECT_EQ(listedByTheCommandLine(), "Jazz\nPiano\n");

    // Followed through the keyword alone: "Stop following" still stops it, once asked.
    NextBox yes([](QMessageBox* question) { question->button(QMessageBox::Yes)->click(); });
    // Now only the keyword "Jazz" follows the series, so stopping asks again. Yes removes "Jazz"
    // and leaves "Piano".
    choose(seriesMenuOn(0), "Stop following");
    EXPECT_TRUE(yes.seen);
    EXPECT_EQ(listedByTheCommandLine(), "Piano\n");
}

TEST_F(FollowWindow, TheKeywordBoxMenuFollowsTheKeywordAsTypedBeforeTheEditActions) {
    // The keyword mixes Japanese text with a $ anchor. Shift+F10 in the box's line edit opens the
    // keyword menu.
    keywordBox()->setCurrentText("ジャズ|Jazz$");
    QTest::keyClick(keywordBox()->lineEdit(), Qt::Key_F10, Qt::ShiftModifier);
    QMenu* menu = poppedUpMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "KeywordMenu");
    // No series chosen: there is none to follow.
    EXPECT_EQ(entries(menu, 6), (std::vector<Entry>{{"Follow this series", false},
                                                    {"Follow this keyword", true},
                                                    {"Stop following", false},
                                                    {"", true},
                                                    {"Recordings\u2026", true},
                                                    {"", true}}));
    // The actions from index 6 onward are the line edit's own. The test checks that a Copy action
    // is among them.
    QStringList rest;
    for (QAction* action : menu->actions().mid(6)) rest << action->text();
    EXPECT_TRUE(rest.join('|').contains("Copy")) << rest.join('|').toStdString();
    choose(menu, "Follow this keyword");
    // A keyword is stored exactly as typed, with no anchoring or escaping.
    EXPECT_EQ(subscriptionsFile(), "ジャズ|Jazz$\n");

    // That keyword is followed now, so "Follow this keyword" is off and "Stop following" is on.
    QTest::keyClick(keywordBox()->lineEdit(), Qt::Key_Menu);
    menu = poppedUpMenu();
    EXPECT_EQ(
        entries(menu, 3),
        (std::vector<Entry>{{"Follow this series", false}, {"Follow this keyword", false}, {"Stop following", true}}));
    choose(menu, "Stop following");
    EXPECT_EQ(listedByTheCommandLine(), "");

    // The series chosen in the list is the one the box's menu follows.
    search("Piano");
    // Row 0 is "Morning Piano". The box's menu follows the series that is current in the list.
    seriesList()->setCurrentRow(0);
    QTest::keyClick(keywordBox()->lineEdit(), Qt::Key_Menu);
    choose(poppedUpMenu(), "Follow this series");
    EXPECT_EQ(listedByTheCommandLine(), "^Morning Piano\\z\n");
}

TEST_F(FollowWindow, TheMenuKeyAndShiftF10OpenTheSeriesMenuAtTheCurrentRow) {
    search("Late Jazz");
    seriesList()->setFocus();
    seriesList()->setCurrentRow(1);
    // Both keys must open the series menu for current row 1. The status tip of the first action
    // names that row's series.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        QTest::keyClick(seriesList(), key, modifiers);
        QMenu* menu = poppedUpMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), "SeriesMenu");
        // About the current row.
        EXPECT_TRUE(menu->actions().first()->statusTip().contains("Late Jazz Club (Live)"));
        QTest::keyClick(menu, Qt::Key_Escape);
        // Waiting until no popup is left keeps the next key from reaching a menu that is still
        // closing.
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 5000));
    }
    // Only Escape was used, so the subscriptions file was never created.
    EXPECT_EQ(subscriptionsFile(), "(none)");
}

TEST_F(FollowWindow, AKeywordThatDoesNotCompileOrAFileThatCannotBeReadIsReportedAndChangesNothing) {
    // "(" does not compile as a regular expression. The single error report must carry the offset
    // text checked below, and no file is written.
    keywordBox()->setCurrentText("(");
    QTest::keyClick(keywordBox()->lineEdit(), Qt::Key_Menu);
    choose(poppedUpMenu(), "Follow this keyword");
    ASSERT_EQ(messages.errors.size(), 1);
    EXPECT_TRUE(messages.errors.first().contains("オフセット 1")) << messages.errors.first().toStdString();
    EXPECT_EQ(subscriptionsFile(), "(none)");

    // The byte \xe9 followed by a newline is not valid UTF-8. The search still fills the list, but
    // following fails with a second error and leaves the file byte for byte as it was.
    writeSubscriptions("caf\xe9\n");
    search("Late Jazz");
    ASSERT_EQ(rows("ListBox2").size(), 2) << messages.errors.join('\n').toStdString();
    choose(seriesMenuOn(0), "Follow this series");
    ASSERT_EQ(messages.errors.size(), 2);
    EXPECT_TRUE(messages.errors.last().contains("not UTF-8")) << messages.errors.last().toStdString();
    EXPECT_EQ(subscriptionsFile(), "caf\xe9\n");
}

TEST_F(FollowWindow, RecordingsOpensFromBothMenusAndTheShortcutAsAWindowOfItsOwn) {
    // The main window's direct children before any Recordings window exists. They are compared at
    // the end.
    const QList<QWidget*> face = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    search("Late Jazz");
    choose(seriesMenuOn(0), "Recordings\u2026");
    RecordingsWindow* recordings = window->recordingsWindow();
    ASSERT_NE(recordings, nullptr);
    EXPECT_TRUE(recordings->isVisible());
    EXPECT_TRUE(recordings->isWindow());
    EXPECT_EQ(recordings->windowTitle(), "Recordings");
    recordings->close();

    QTest::keyClick(keywordBox()->lineEdit(), Qt::Key_Menu);
    choose(poppedUpMenu(), "Recordings\u2026");
    EXPECT_TRUE(recordings->isVisible());
    recordings->close();

    // The Ctrl+R shortcut is sent to the main window, so the test first waits until that window is
    // active.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(recordings->isVisible());
    // All three ways of opening it show the same RecordingsWindow object again instead of making a
    // new one.
    EXPECT_EQ(window->recordingsWindow(), recordings) << "one Recordings window";

    // Nothing was placed on the main window: its only new child is the window of its own.
    QList<QWidget*> now = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // The Recordings window is itself a direct child. Once it is removed, the list must equal the
    // one taken before.
    now.removeAll(recordings);
    EXPECT_EQ(now, face);
}
