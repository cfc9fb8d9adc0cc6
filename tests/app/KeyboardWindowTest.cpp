// The window by keyboard and as assistive tools see it: Enter where a click or a double-click
// would go, the focus following the results of a keyboard action, names that carry values.
#include "CatalogueServer.h"
#include "ListClicks.h"
#include "LoopbackHls.h"
#include "WindowFixture.h"
#include "app/ActivityIndicator.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace soramado;
using namespace soramado::test;

namespace {

// Builds one corner with id always 1. Its title and ids go into the JSON unescaped.
std::string corner(const std::string& title, const std::string& siteId, const std::string& cornerId) {
    return R"({"id":1,"title":")" + title +
           R"(","radio_broadcast":"R1","corner_name":"","onair_date":"","started_at":"","series_site_id":")" + siteId +
           R"(","corner_site_id":")" + cornerId + R"("})";
}

// Builds count episodes named "<series> #i", each with its own stream URL i.m3u8 on port 9 and a
// 23:00–23:30 span in aa_contents_id. For example, count 2 gives "Jazz Tonight #1" and "#2". A
// count of 0 gives an empty episode array.
std::string episodes(const std::string& series, int count) {
    std::string body = R"({"episodes":[)";
    for (int i = 1; i <= count; ++i) {
        if (i > 1) body += ",";
        body += R"({"program_title":")" + series + " #" + std::to_string(i) + R"(","onair_date":"12月)" +
                std::to_string(i) + R"(日放送","stream_url":"http://127.0.0.1:9/)" + std::to_string(i) +
                R"(.m3u8","aa_contents_id":"[radio]vod;)" + series +
                ";r1,130;2026-12-01T23:00:00+09:00_2026-12-01T23:30:00+09:00\"}";
    }
    return body + "]}";
}

QString accessibleName(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    // Returns an empty string when the object has no accessible interface.
    return iface ? iface->text(QAccessible::Name) : QString();
}

}  // namespace

class KeyboardWindow : public WindowFixture {
protected:
    CatalogueServer server;

    void SetUp() override {
        apiBaseUrl = server.baseUrl();
        caFile = server.caFile();
        server.setBody(CatalogueServer::kNewArrivalsPath, R"({"corners":[)" + corner("Jazz Tonight", "J1", "01") + "," +
                                                              corner("朝のニュース", "N1", "02") + "," +
                                                              corner("Late Jazz Club", "J2", "03") + "]}");
        server.setBody(CatalogueServer::seriesTarget("J1", "01"), episodes("Jazz Tonight", 2));
        server.setBody(CatalogueServer::seriesTarget("J2", "03"), episodes("Late Jazz Club", 3));
        installFfmpegStandIn("#!/bin/sh\nsleep 1\n");
        openWindow();
    }
    // Each call replaces the window, so a test can reopen it after changing apiBaseUrl or a work
    // file.
    void openWindow() {
        makeWindow();
        window->show();
        window->activateWindow();
        // The window must be active before key clicks can reach its controls.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void typeKeyword(const QString& keyword) {
        auto* box = control<QComboBox>("ComboBox1");
        box->setFocus(Qt::TabFocusReason);
        // Selecting the text first makes the typed keyword replace what the box held instead of
        // adding to it.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, keyword);
    }

    // The focus as a keyboard user finds it: the list that has it, its current row, and
    // whether that row is chosen.
    void expectFocusOnRow(const char* list, int row) {
        auto* widget = control<QListWidget>(list);
        EXPECT_EQ(QApplication::focusWidget(), widget) << list;
        EXPECT_EQ(widget->currentRow(), row) << list;
        ASSERT_NE(widget->currentItem(), nullptr) << list;
        EXPECT_TRUE(widget->currentItem()->isSelected()) << list;
    }

    // Tab into a list: its first row becomes current but not chosen.
    void tabInto(const char* list) {
        auto* widget = control<QListWidget>(list);
        widget->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(widget->currentRow(), 0);
        ASSERT_FALSE(widget->item(0)->isSelected());
    }

    void searchWithTheMouse(const QString& keyword) {
        control<QComboBox>("ComboBox1")->setCurrentText(keyword);
        // Unlike the keyboard paths, this sets the text directly and clicks the Search button.
        QTest::mouseClick(control<QPushButton>("Filter"), Qt::LeftButton);
    }
};

TEST_F(KeyboardWindow, EachKeyThatSearchesListsTheSeriesAndFocusesTheFirst) {
    struct KeyCase {
        const char* what;
        const char* widget;
        Qt::Key key;
    };
    const KeyCase cases[] = {
        {"Return in the keyword box", "ComboBox1", Qt::Key_Return},
        {"keypad Enter in the keyword box", "ComboBox1", Qt::Key_Enter},
        {"Return on Search", "Filter", Qt::Key_Return},
        {"keypad Enter on Search", "Filter", Qt::Key_Enter},
        {"Space on Search", "Filter", Qt::Key_Space},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window for each case keeps the focus, the lists and the current rows of the case
        // before from carrying over.
        openWindow();
        typeKeyword("Jazz");
        auto* target = control<QWidget>(c.widget);
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, c.key);
        EXPECT_EQ(rows("ListBox2"), (QStringList{"Jazz Tonight", "Late Jazz Club"}));
        expectFocusOnRow("ListBox2", 0);
        // The count appears both in Label8's accessible name and in the series list's description.
        EXPECT_EQ(accessibleName(control<QLabel>("Label8")), "Number of series found: 2");
        EXPECT_EQ(control<QListWidget>("ListBox2")->accessibleDescription(), "Number of series found: 2");
    }
    EXPECT_TRUE(messages.messages.isEmpty() && messages.errors.isEmpty()) << messages.errors.join("\n").toStdString();
}

TEST_F(KeyboardWindow, WithoutNewRowsTheFocusStays) {
    // A series whose feed is an error page: reported, and the focus stays on the series.
    typeKeyword(".");
    // "." matches every title, so all three series are listed.
    QTest::keyClick(control<QComboBox>("ComboBox1"), Qt::Key_Return);
    ASSERT_EQ(rows("ListBox2"), (QStringList{"Jazz Tonight", QStringLiteral("朝のニュース"), "Late Jazz Club"}));
    // Down moves from row 0 to row 1, the series with no episode feed. Return opens it, one error
    // is reported, and the episode list stays empty.
    QTest::keyClick(control<QListWidget>("ListBox2"), Qt::Key_Down);
    QTest::keyClick(control<QListWidget>("ListBox2"), Qt::Key_Return);
    EXPECT_EQ(messages.errors.size(), 1);
    EXPECT_TRUE(rows("ListBox1").isEmpty());
    expectFocusOnRow("ListBox2", 1);

    // Nothing matches.
    typeKeyword("Opera");
    // "Opera" matches no title, so the list empties, the focus stays in the box, and the count is
    // named as 0.
    QTest::keyClick(control<QComboBox>("ComboBox1"), Qt::Key_Return);
    EXPECT_TRUE(rows("ListBox2").isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), control<QComboBox>("ComboBox1"));
    EXPECT_EQ(accessibleName(control<QLabel>("Label8")), "Number of series found: 0");
}

TEST_F(KeyboardWindow, WhenTheFeedCannotBeFetchedTheFocusStays) {
    apiBaseUrl = "https://127.0.0.1:1";  // nothing listens on port 1
    openWindow();
    typeKeyword("Jazz");
    QTest::keyClick(control<QComboBox>("ComboBox1"), Qt::Key_Return);
    // The failure goes to messages, not errors, under the name "EIdSocketError".
    EXPECT_EQ(messages.messages, QStringList{"EIdSocketError"});
    EXPECT_EQ(QApplication::focusWidget(), control<QComboBox>("ComboBox1"));
}

TEST_F(KeyboardWindow, TheMouseLeavesTheFocusWhereItWas) {
    searchWithTheMouse("Jazz");
    EXPECT_EQ(rows("ListBox2").size(), 2);
    // A mouse search sets no current row and leaves the focus on Search.
    EXPECT_EQ(QApplication::focusWidget(), control<QPushButton>("Filter"));
    EXPECT_EQ(control<QListWidget>("ListBox2")->currentRow(), -1);

    // Row 1 is "Late Jazz Club", which has three episodes. A double-click leaves the focus on the
    // series list and no current row in the episodes.
    doubleClickRow(control<QListWidget>("ListBox2"), 1);
    EXPECT_EQ(rows("ListBox1").size(), 3);
    EXPECT_EQ(QApplication::focusWidget(), control<QListWidget>("ListBox2"));
    EXPECT_EQ(control<QListWidget>("ListBox1")->currentRow(), -1);
    EXPECT_TRUE(messages.messages.isEmpty() && messages.errors.isEmpty()) << messages.errors.join("\n").toStdString();
}

TEST_F(KeyboardWindow, EnterOpensTheCurrentSeriesWhetherChosenOrNot) {
    searchWithTheMouse("Jazz");
    tabInto("ListBox2");
    // Row 0 is only current after the Tab, yet Enter opens J1/01, chooses row 0 and moves the
    // focus to the first episode.
    QTest::keyClick(control<QListWidget>("ListBox2"), Qt::Key_Return);
    EXPECT_EQ(state.SeriesUrl, server.baseUrl() + CatalogueServer::seriesTarget("J1", "01"));
    EXPECT_EQ(rows("ListBox1").size(), 2);
    expectFocusOnRow("ListBox1", 0);
    EXPECT_TRUE(control<QListWidget>("ListBox2")->item(0)->isSelected());

    // Row 0 chosen, the current row moved to row 1 without choosing it (Ctrl+arrow in other
    // lists): Enter acts on the current row, and chooses it.
    auto* series = control<QListWidget>("ListBox2");
    series->setFocus(Qt::TabFocusReason);
    // NoUpdate moves the current index to row 1 while the selection stays on row 0.
    series->selectionModel()->setCurrentIndex(series->model()->index(1, 0), QItemSelectionModel::NoUpdate);
    QTest::keyClick(series, Qt::Key_Enter);
    EXPECT_EQ(state.SeriesUrl, server.baseUrl() + CatalogueServer::seriesTarget("J2", "03"));
    EXPECT_EQ(rows("ListBox1").size(), 3);
    EXPECT_TRUE(series->item(1)->isSelected());
    EXPECT_FALSE(series->item(0)->isSelected());
    expectFocusOnRow("ListBox1", 0);
}

TEST_F(KeyboardWindow, EnterOnAnEmptyListDoesNothing) {
    for (const char* list : {"ListBox2", "ListBox1"}) {
        control<QListWidget>(list)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control<QListWidget>(list), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), control<QListWidget>(list));
    }
    EXPECT_TRUE(state.SeriesUrl.empty());
    // Enter on an empty list sends no request at all.
    EXPECT_EQ(server.requests().size(), 0u);
    EXPECT_TRUE(control<QLabel>("Label9")->text().isEmpty());
}

TEST_F(KeyboardWindow, TheWholePathByKeyboardRecordsTheEpisodeItIsOn) {
    auto* indicator = control<ActivityIndicator>("ActivityIndicator1");
    QAccessibleInterface* indicatorIface = QAccessible::queryAccessibleInterface(indicator);
    ASSERT_NE(indicatorIface, nullptr);
    // The recording indicator is exposed as a notification and stays invisible until a recording
    // starts.
    EXPECT_EQ(indicatorIface->role(), QAccessible::Notification);
    EXPECT_TRUE(indicatorIface->state().invisible) << "nothing is recorded yet";

    typeKeyword("Late");
    QTest::keyClick(control<QComboBox>("ComboBox1"), Qt::Key_Return);
    expectFocusOnRow("ListBox2", 0);
    QTest::keyClick(control<QListWidget>("ListBox2"), Qt::Key_Return);
    expectFocusOnRow("ListBox1", 0);
    // The mode by keyboard, then back to the episodes, onto the second one.
    auto* record = control<QRadioButton>("RadioButton3");
    record->setFocus(Qt::TabFocusReason);
    // Space checks the record mode, so Return on an episode starts a recording.
    QTest::keyClick(record, Qt::Key_Space);
    ASSERT_TRUE(record->isChecked());
    auto* list = control<QListWidget>("ListBox1");
    // The episode list still has row 0 current from before, so Down moves to row 1, "Late Jazz
    // Club #2".
    list->setFocus(Qt::BacktabFocusReason);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);

    ASSERT_EQ(state.CurrentTitle, "Late Jazz Club #2");
    // The recording is started with the stream URL of episode 2.
    EXPECT_TRUE(state.RecordArgs.contains("http://127.0.0.1:9/2.m3u8"));
    EXPECT_EQ(accessibleName(control<QLabel>("Label9")), "Recording status: Start");
    EXPECT_FALSE(indicatorIface->state().invisible);

    // Events are processed while waiting, for up to 60 s, until Label9 empties, which marks the
    // end of the recording.
    EXPECT_TRUE(waitFor(
        [&] {
            QCoreApplication::processEvents();
            return control<QLabel>("Label9")->text().isEmpty();
        },
        std::chrono::seconds(60)));
    EXPECT_EQ(accessibleName(control<QLabel>("Label9")), "Recording status");
    EXPECT_TRUE(indicatorIface->state().invisible);
    // The stand-in ffmpeg writes no sound, so the end is reported as a failed recording.
    EXPECT_EQ(messages.messages, QStringList{"Recording \"Late Jazz Club #2\" failed: the file holds no audio"});
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join("\n").toStdString();
}

TEST_F(KeyboardWindow, LabelsThatShowAValueAreNamedWithIt) {
    struct NameCase {
        const char* label;
        const char* text;
        const char* name;
    };
    // A label's name is "<name>: <value>", or the name alone when its text is empty.
    const NameCase cases[] = {
        {"Label8", "3", "Number of series found: 3"},   {"Label8", "", "Number of series found"},
        {"Label2", "3540", "Remaining seconds: 3540"},  {"Label6", "1", "Remaining hours: 1"},
        {"Label4", "0", "Remaining minutes: 0"},        {"Label5", "54", "Remaining seconds of the minute: 54"},
        {"Label9", "Start", "Recording status: Start"}, {"Label9", "", "Recording status"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto* label = control<QLabel>(c.label);
        // setCaption sets the text and the accessible name together. A plain setText is not what
        // these cases check.
        setCaption(label, QString::fromUtf8(c.text));
        EXPECT_EQ(label->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(accessibleName(label), QString::fromUtf8(c.name));
    }
    // Before any value the remaining-seconds place is named without its placeholder text.
    openWindow();
    // The fresh window has not been given any value yet.
    EXPECT_EQ(accessibleName(control<QLabel>("Label2")), "Remaining seconds");

    // The countdown names its parts as it writes them.
    setCaption(control<QLabel>("Label2"), "3726");
    // One tick takes 3726 down to 3725, which splits into 1 hour (3600 s), 2 minutes (120 s) and 5
    // seconds. Each part label is named with its value.
    window->Timer1Timer();
    EXPECT_EQ(accessibleName(control<QLabel>("Label6")), "Remaining hours: 1");
    EXPECT_EQ(accessibleName(control<QLabel>("Label4")), "Remaining minutes: 2");
    EXPECT_EQ(accessibleName(control<QLabel>("Label5")), "Remaining seconds of the minute: 5");
    EXPECT_EQ(accessibleName(control<QLabel>("Label2")), "Remaining seconds: 3725");
}

TEST_F(KeyboardWindow, TheKeywordBoxIsLabelledNotNamedByItsText) {
    // On open, the first line of keys.txt becomes the box's text.
    writeWorkFile("keys.txt", "ジャズ|Jazz\n");
    openWindow();
    auto* box = control<QComboBox>("ComboBox1");
    ASSERT_EQ(box->currentText(), QStringLiteral("ジャズ|Jazz"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(iface, nullptr);
    // The box has exactly one label relation. That label is hidden, and its name is also given to
    // the line edit.
    const auto labels = iface->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.first().first->text(QAccessible::Name), "Keyword, a regular expression");
    EXPECT_FALSE(qobject_cast<QWidget*>(labels.first().first->object())->isVisibleTo(window.get()))
        << "the label is for assistive tools only";
    EXPECT_EQ(accessibleName(box->lineEdit()), "Keyword, a regular expression");
    // The text stays the box's value.
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("ジャズ|Jazz"));
}
