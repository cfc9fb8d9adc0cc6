// The main window as the user first sees it, and what start-up does to it.
#include "WindowFixture.h"
#include "app/ActivityIndicator.h"
#include "common/AppError.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace soramado;
using namespace soramado::test;

namespace {

// One expected geometry per named control, in window coordinates at the window's starting size of
// 907 by 530; the placement test and the screen-reader test both walk this table, so a control
// added here falls under both checks.
struct Placement {
    const char* name;
    QRect rect;  // width 0: a label that sizes itself to its text
};

// The names are object names, looked up with findChild, and each control must be a direct child of
// the window; Button1 is listed even though it starts hidden.
const Placement kPlacements[] = {
    {"Label2", {871, 470, 0, 13}},         {"Label4", {737, 440, 0, 13}},
    {"Label5", {755, 440, 0, 13}},         {"Label6", {720, 440, 0, 13}},
    {"Label7", {750, 440, 0, 13}},         {"Label8", {696, 160, 0, 19}},
    {"Label9", {872, 360, 0, 13}},         {"Button1", {716, 45, 75, 25}},
    {"Filter", {296, 33, 75, 25}},         {"ListBox1", {48, 351, 625, 148}},
    {"RadioGroup1", {719, 328, 153, 106}}, {"RadioButton1", {750, 381, 113, 17}},
    {"RadioButton2", {751, 404, 113, 17}}, {"Button2", {719, 459, 75, 25}},
    {"ListBox2", {48, 80, 625, 242}},      {"ProgressBar1", {48, 505, 625, 17}},
    {"RadioButton3", {750, 358, 113, 17}}, {"ActivityIndicator1", {679, 343, 32, 32}},
    {"ComboBox1", {52, 30, 181, 27}},
};

}  // namespace

// An empty subclass so these tests are named Window.* while sharing WindowFixture's temporary
// directories, environment and helpers.
class Window : public WindowFixture {};

TEST_F(Window, EveryControlAtItsPlaceAndStaysThereOnResize) {
    TForm1& form = makeWindow();
    // The caption is the same text the binary test reads from _NET_WM_NAME, and 907 by 530 is the
    // size that every placement in kPlacements assumes.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("そらまど聞き逃しプログラムサーチアプリ"));
    EXPECT_EQ(form.size(), QSize(907, 530));

    // A label with width 0 is checked only for its top-left corner; every other control is checked
    // for corner and size. ASSERT_NE returns from the lambda, so a missing control ends that pass
    // early rather than the whole test.
    auto checkAll = [&] {
        for (const auto& p : kPlacements) {
            const QWidget* widget = control<QWidget>(p.name);
            ASSERT_NE(widget, nullptr);
            EXPECT_EQ(widget->parentWidget(), &form) << p.name << " is a direct child of the window";
            EXPECT_EQ(widget->pos(), p.rect.topLeft()) << p.name;
            if (p.rect.width() > 0) {
                EXPECT_EQ(widget->size(), p.rect.size()) << p.name;
            }
        }
    };
    checkAll();
    // The window is shown and the event queue drained before each check. Positions must not follow
    // the window either when it grows to 1200 by 800 or when it shrinks to 400 by 300, below its
    // starting size.
    form.show();
    form.resize(1200, 800);
    QCoreApplication::processEvents();
    checkAll();
    form.resize(400, 300);
    QCoreApplication::processEvents();
    checkAll();
}

// Button1 exists and has its text but is not visible within the window; Button2 (Stop) is enabled
// from the start.
TEST_F(Window, InitialTextsAndStates) {
    makeWindow();
    EXPECT_EQ(control<QLabel>("Label2")->text(), "Label2");
    EXPECT_EQ(control<QLabel>("Label7")->text(), ":");
    for (const char* empty : {"Label4", "Label5", "Label6", "Label8", "Label9"})
        EXPECT_TRUE(control<QLabel>(empty)->text().isEmpty()) << empty;
    EXPECT_FALSE(control<QPushButton>("Button1")->isVisibleTo(window.get()));
    EXPECT_EQ(control<QPushButton>("Button1")->text(), "Get Prog");
    EXPECT_EQ(control<QPushButton>("Filter")->text(), "Search");
    EXPECT_EQ(control<QPushButton>("Button2")->text(), "Stop");
    EXPECT_TRUE(control<QPushButton>("Button2")->isEnabled());
    EXPECT_EQ(control<QGroupBox>("RadioGroup1")->title(), "Mode");
    EXPECT_TRUE(control<QRadioButton>("RadioButton1")->isChecked());
    EXPECT_FALSE(control<QRadioButton>("RadioButton2")->isChecked());
    EXPECT_FALSE(control<QRadioButton>("RadioButton3")->isChecked());
    EXPECT_EQ(control<QListWidget>("ListBox1")->count(), 0);
    EXPECT_EQ(control<QListWidget>("ListBox2")->count(), 0);
    EXPECT_EQ(control<QListWidget>("ListBox2")->selectionMode(), QAbstractItemView::SingleSelection);
    auto* bar = control<QProgressBar>("ProgressBar1");
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
    auto* combo = control<QComboBox>("ComboBox1");
    EXPECT_TRUE(combo->isEditable());
    EXPECT_EQ(combo->count(), 0);
    // With no keys.txt the editable box has no items, yet its text is its own object name, just as
    // Label2 shows "Label2".
    EXPECT_EQ(combo->currentText(), "ComboBox1");
    auto* indicator = control<ActivityIndicator>("ActivityIndicator1");
    EXPECT_TRUE(indicator->isVisibleTo(window.get()));
    EXPECT_FALSE(indicator->animate());
    // The one-second timer exists but is not running until something starts it.
    EXPECT_FALSE(window->timer()->isActive());
    EXPECT_EQ(window->timer()->interval(), 1000);

    // Record mode is drawn bold and red; ListBox1 uses 12-point text while the window default is
    // 8.
    auto* record = control<QRadioButton>("RadioButton3");
    EXPECT_TRUE(record->font().bold());
    EXPECT_EQ(record->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(control<QListWidget>("ListBox1")->font().pointSize(), 12);
    EXPECT_EQ(window->font().pointSize(), 8);
    // Start-up with the fixture's default VLC directory gives no message and no quit request,
    // unlike the cleared directory in MissingVlcShowsTheMessageThenAsksToQuit.
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_EQ(quitRequests, 0);
}

// Walks the focus chain from Button1, keeping named controls that take Tab focus and are visible;
// Button1 itself is hidden, so the expected order begins at Filter.
TEST_F(Window, TabOrder) {
    makeWindow();
    const QStringList expected = {"Filter",  "ListBox1", "RadioButton1", "RadioButton2",
                                  "Button2", "ListBox2", "RadioButton3", "ComboBox1"};
    const QStringList named = {"Button1", "Filter",   "ListBox1",     "RadioButton1", "RadioButton2",
                               "Button2", "ListBox2", "RadioButton3", "ComboBox1"};
    QStringList chain;
    QWidget* widget = control<QWidget>("Button1");
    // The focus chain is circular, so the 100-step limit ends the walk if fewer than eight matches
    // turn up, and the comparison then fails instead of looping forever.
    for (int i = 0; i < 100 && chain.size() < expected.size(); ++i) {
        widget = widget->nextInFocusChain();
        // The combo box's line edit is part of the box itself.
        const QString name = widget->objectName();
        if (named.contains(name) && widget->focusPolicy() & Qt::TabFocus && widget->isVisibleTo(window.get()))
            chain.append(name);
    }
    EXPECT_EQ(chain, expected);
}

TEST_F(Window, ModeButtonsExcludeEachOther) {
    installFfmpegStandIn();
    makeWindow();
    auto* vlc = control<QRadioButton>("RadioButton1");
    auto* ffplay = control<QRadioButton>("RadioButton2");
    auto* record = control<QRadioButton>("RadioButton3");
    // Each click must uncheck whichever mode was set before: record, then VLC, then ffplay clears
    // both others.
    record->click();
    EXPECT_TRUE(record->isChecked());
    EXPECT_FALSE(vlc->isChecked());
    vlc->click();
    EXPECT_TRUE(vlc->isChecked());
    EXPECT_FALSE(record->isChecked());
    ffplay->click();
    EXPECT_TRUE(ffplay->isChecked());
    EXPECT_FALSE(vlc->isChecked());
    EXPECT_FALSE(record->isChecked());
}

TEST_F(Window, KeywordsFillTheBox) {
    // The file begins with a UTF-8 byte order mark and uses CRLF line ends. The expected items
    // show that the mark is dropped, the blank line stays as an empty item, the repeated keyword
    // is kept, and the final line break adds no fifth item; the first item becomes the current
    // text.
    writeWorkFile("keys.txt", "\xEF\xBB\xBFnews\r\n\r\n\xE3\x82\xB8\xE3\x83\xA3\xE3\x82\xBA\r\nnews\r\n");
    makeWindow();
    auto* combo = control<QComboBox>("ComboBox1");
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(0), "news");
    EXPECT_EQ(combo->itemText(1), "");
    EXPECT_EQ(combo->itemText(2), QStringLiteral("ジャズ"));
    EXPECT_EQ(combo->itemText(3), "news");
    EXPECT_EQ(combo->currentText(), "news");
}

TEST_F(Window, EmptyKeywordFileSelectsNothing) {
    // An empty keys.txt gives the same box as no file at all: no items, and the object name as
    // text.
    writeWorkFile("keys.txt", "");
    makeWindow();
    auto* combo = control<QComboBox>("ComboBox1");
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(combo->currentText(), "ComboBox1");
}

// The first window is built with the fixture's ffmpeg directory still empty, so FfmpegMissing is
// set and only VLC mode is usable.
TEST_F(Window, ToolModesFollowFfmpegDiscovery) {
    makeWindow();
    EXPECT_TRUE(state.FfmpegMissing);
    EXPECT_FALSE(control<QRadioButton>("RadioButton3")->isEnabled());
    EXPECT_FALSE(control<QRadioButton>("RadioButton2")->isEnabled());
    EXPECT_TRUE(control<QRadioButton>("RadioButton1")->isEnabled());
    EXPECT_TRUE(control<QRadioButton>("RadioButton1")->isChecked());

    installFfmpegStandIn();
    window.reset();
    AppState fresh;
    window = std::make_unique<TForm1>(fresh, environment());
    EXPECT_FALSE(fresh.FfmpegMissing);
    EXPECT_EQ(fresh.FfmpegPath, ffmpegDir.filePath("ffmpeg"));
    EXPECT_EQ(fresh.FfplayPath, ffmpegDir.filePath("ffplay"));
    EXPECT_TRUE(control<QRadioButton>("RadioButton3")->isEnabled());
    EXPECT_TRUE(control<QRadioButton>("RadioButton2")->isEnabled());
}

TEST_F(Window, MissingVlcShowsTheMessageThenAsksToQuit) {
    // With vlcDir cleared, the vlcInstallDir callback returns an empty string.
    vlcDir.clear();
    writeWorkFile("keys.txt", "jazz\n");
    makeWindow();
    // Exactly one message and exactly one quit request, yet the keyword from keys.txt is still
    // loaded afterwards.
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages.first(),
              QStringLiteral("このプログラムはVLCPlayer 64bit版がインストールされていることが動作のために必要です。"
                             "インストール後に起動してください"));
    EXPECT_EQ(quitRequests, 1);
    // Construction still ran the later steps.
    EXPECT_EQ(control<QComboBox>("ComboBox1")->currentText(), "jazz");
}

TEST_F(Window, BrokenStartUpFileFailsConstruction) {
    // The lone high byte is not valid UTF-8; construction must throw an AppError of kind
    // EEncodingError, and FAIL() catches the case where it returns normally.
    writeWorkFile("keys.txt", "caf\xE9\n");
    try {
        makeWindow();
        FAIL() << "a keys.txt that is not UTF-8 must fail start-up";
    } catch (const AppError& error) {
        EXPECT_EQ(error.kindName(), "EEncodingError");
    }
    // After the throw, the global Form1 must still be null.
    EXPECT_EQ(Form1, nullptr);
}

// Pixels with a gray level under 60 count as black. An idle indicator draws none and an animating
// one draws some, and waiting three frame periods with events processed must move its frame
// counter.
TEST_F(Window, ActivityIndicatorDrawsOnlyWhileAnimating) {
    makeWindow();
    auto* indicator = control<ActivityIndicator>("ActivityIndicator1");
    auto blackPixels = [&] {
        const QImage image = indicator->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 60) ++count;
        return count;
    };
    EXPECT_EQ(blackPixels(), 0);
    indicator->setAnimate(true);
    EXPECT_GT(blackPixels(), 0);
    const int before = indicator->frame();
    QTest::qWait(3 * ActivityIndicator::kFrameMs);
    EXPECT_NE(indicator->frame(), before);
    indicator->setAnimate(false);
    EXPECT_EQ(blackPixels(), 0);
}

// Each control in kPlacements needs an accessible name that is non-empty and shared with no
// earlier control in the table, so the list of names grows as the loop checks.
TEST_F(Window, EveryControlSaysWhatItIsForToAScreenReader) {
    makeWindow();
    QStringList names;
    for (const auto& p : kPlacements) {
        const QString name = control<QWidget>(p.name)->accessibleName();
        EXPECT_FALSE(name.isEmpty()) << p.name;
        EXPECT_FALSE(names.contains(name)) << p.name << " shares its accessible name";
        names.append(name);
    }
}
