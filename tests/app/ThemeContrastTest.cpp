// The window keeps its light Windows colours under a dark desktop theme: every text it draws
// stays readable (WCAG AA, contrast at least 4.5:1), measured on the rendered pixels.
#include "WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <functional>
#include <map>

using namespace soramado;
using namespace soramado::test;

namespace {

// A dark theme as a desktop hands it to Qt: light text on dark faces and lists.
QPalette darkDesktopPalette() {
    QPalette dark;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor text = group == QPalette::Disabled ? QColor(0x80, 0x80, 0x80) : QColor(0xFF, 0xFF, 0xFF);
        dark.setColor(group, QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
        dark.setColor(group, QPalette::Button, QColor(0x35, 0x35, 0x35));
        dark.setColor(group, QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
        dark.setColor(group, QPalette::AlternateBase, QColor(0x2B, 0x2B, 0x2B));
        dark.setColor(group, QPalette::WindowText, text);
        dark.setColor(group, QPalette::ButtonText, text);
        dark.setColor(group, QPalette::Text, text);
        dark.setColor(group, QPalette::Light, QColor(0x50, 0x50, 0x50));
        dark.setColor(group, QPalette::Midlight, QColor(0x40, 0x40, 0x40));
        dark.setColor(group, QPalette::Mid, QColor(0x30, 0x30, 0x30));
        dark.setColor(group, QPalette::Dark, QColor(0x20, 0x20, 0x20));
        dark.setColor(group, QPalette::Shadow, QColor(0x00, 0x00, 0x00));
        dark.setColor(group, QPalette::Highlight, QColor(0x3D, 0xAE, 0xE9));
        dark.setColor(group, QPalette::HighlightedText, QColor(0x1E, 0x1E, 0x1E));
    }
    return dark;
}

// WCAG 2 relative luminance and contrast ratio.
double luminance(QRgb rgb) {
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a text looks like on screen: the pixel that stands out most from what lies under it
// (for black, white or grey on grey, white or blue, the smoothed edges all lie between the
// two), the text's most frequent colour, and the colour most of the text lies on.
struct TextPixels {
    int count = 0;
    double ratio = 0;
    QRgb text = 0;
    QRgb dominant = 0;
    QRgb background = 0;
};

template <typename Key>
Key mostFrequent(const std::map<Key, int>& counts) {
    Key found{};
    int most = 0;
    for (const auto& [key, n] : counts) {
        if (n > most) {
            most = n;
            found = key;
        }
    }
    return found;
}

// Renders `widget` twice, with its text and with the text taken away; the pixels that differ
// are the text's, and the second picture shows what each of them is drawn on.
TextPixels measureText(QWidget* widget, const std::function<void(bool)>& showText) {
    auto picture = [&](bool withText) {
        showText(withText);
        QCoreApplication::processEvents();  // lists lay their rows out later
        return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage with = picture(true);
    const QImage without = picture(false);
    showText(true);

    TextPixels result;
    std::map<QRgb, int> under, drawn;
    if (with.size() != without.size()) return result;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            const QRgb a = with.pixel(x, y), b = without.pixel(x, y);
            if (a == b) continue;
            ++result.count;
            ++under[b];
            ++drawn[a];
            const double ratio = contrast(a, b);
            if (ratio > result.ratio) {
                result.ratio = ratio;
                result.text = a;
            }
        }
    }
    result.background = mostFrequent(under);
    result.dominant = mostFrequent(drawn);
    return result;
}

std::string hex(QRgb rgb) { return QColor(rgb).name().toStdString(); }

enum class Shown { Enabled, Disabled, Selected };

struct TextCase {
    const char* control;
    Shown shown;
    QRgb background;  // what the text must be drawn on: the Windows look (Fusion shades a
                      // group frame's caption a little)
};

const TextCase kTextCases[] = {
    {"Label2", Shown::Enabled, 0xF0F0F0},       {"Label4", Shown::Enabled, 0xF0F0F0},
    {"Label5", Shown::Enabled, 0xF0F0F0},       {"Label6", Shown::Enabled, 0xF0F0F0},
    {"Label7", Shown::Enabled, 0xF0F0F0},       {"Label8", Shown::Enabled, 0xF0F0F0},
    {"Label9", Shown::Enabled, 0xF0F0F0},       {"RadioButton1", Shown::Enabled, 0xF0F0F0},
    {"RadioButton2", Shown::Enabled, 0xF0F0F0}, {"RadioButton2", Shown::Disabled, 0xF0F0F0},
    {"RadioGroup1", Shown::Enabled, 0xEDEDED},  {"ListBox1", Shown::Enabled, 0xFFFFFF},
    {"ListBox1", Shown::Selected, 0x0077D7},    {"ListBox2", Shown::Enabled, 0xFFFFFF},
    {"ListBox2", Shown::Selected, 0x0077D7},    {"ComboBox1", Shown::Enabled, 0xFFFFFF},
};

// The text a control shows, put there or taken away.
std::function<void(bool)> textSwitch(QWidget* widget, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // Auto-sized labels: the size stays that of the text so both pictures match.
        label->setText(text);
        label->adjustSize();
        return [label, text](bool on) { label->setText(on ? text : QString()); };
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return [button, text](bool on) { button->setText(on ? text : QString()); };
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        return [group, text](bool on) { group->setTitle(on ? text : QString()); };
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return [combo, text](bool on) { combo->setEditText(on ? text : QString()); };
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
        list->clear();
        list->addItem(text);
        return [list, text](bool on) { list->item(0)->setText(on ? text : QString()); };
    }
    ADD_FAILURE() << "no text switch for " << widget->objectName().toStdString();
    return [](bool) {};
}

}  // namespace

class ThemeContrast : public WindowFixture {
protected:
    QPalette saved = QApplication::palette();
    void TearDown() override { QApplication::setPalette(saved); }

    // The window under the dark palette, set either before the window exists (the theme at
    // start) or after (the theme switched while it runs).
    void makeWindowUnderDarkPalette(bool darkFirst) {
        if (darkFirst) QApplication::setPalette(darkDesktopPalette());
        makeWindow();
        window->show();
        if (!darkFirst) QApplication::setPalette(darkDesktopPalette());
        QCoreApplication::processEvents();
    }
};

TEST_F(ThemeContrast, EveryTextReadableAndOnItsWindowsColourUnderADarkTheme) {
    installFfmpegStandIn();
    for (const bool darkFirst : {true, false}) {
        SCOPED_TRACE(darkFirst ? "dark palette before the window" : "dark palette switched to afterwards");
        makeWindowUnderDarkPalette(darkFirst);
        for (const TextCase& c : kTextCases) {
            SCOPED_TRACE(std::string(c.control) + (c.shown == Shown::Disabled   ? " disabled"
                                                   : c.shown == Shown::Selected ? " selected row"
                                                                                : ""));
            QWidget* widget = control<QWidget>(c.control);
            ASSERT_NE(widget, nullptr);
            const auto showText = textSwitch(widget, QStringLiteral("12 Jazz ジャズ"));
            widget->setEnabled(c.shown != Shown::Disabled);
            if (auto* list = qobject_cast<QListWidget*>(widget)) {
                list->setCurrentRow(c.shown == Shown::Selected ? 0 : -1);
                list->clearFocus();
            }
            QWidget* painted =
                qobject_cast<QListWidget*>(widget) ? static_cast<QListWidget*>(widget)->viewport() : widget;
            const TextPixels seen = measureText(painted, showText);
            widget->setEnabled(true);

            ASSERT_GT(seen.count, 0) << "no text was drawn";
            EXPECT_EQ(hex(seen.background), hex(c.background));
            EXPECT_GE(seen.ratio, 4.5) << "text " << hex(seen.text) << " on " << hex(seen.background);
        }
    }
}

// "Record" keeps its bold red on silver under any theme, and greys out like the others.
TEST_F(ThemeContrast, RecordKeepsRedOnSilverAndGreysWhenDisabled) {
    installFfmpegStandIn();
    for (const bool darkFirst : {true, false}) {
        SCOPED_TRACE(darkFirst ? "dark palette before the window" : "dark palette switched to afterwards");
        makeWindowUnderDarkPalette(darkFirst);
        auto* record = control<QRadioButton>("RadioButton3");
        ASSERT_NE(record, nullptr);
        const auto showText = textSwitch(record, QStringLiteral("Record"));

        const TextPixels enabled = measureText(record, showText);
        EXPECT_EQ(hex(enabled.background), "#c0c0c0");
        EXPECT_EQ(hex(enabled.dominant), "#ff0000");

        record->setEnabled(false);
        const TextPixels disabled = measureText(record, showText);
        record->setEnabled(true);
        EXPECT_EQ(hex(disabled.background), "#c0c0c0");
        EXPECT_EQ(hex(disabled.dominant), "#6d6d6d");
    }
}
