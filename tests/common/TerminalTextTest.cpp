/*
 * Checks that withVisibleControls writes each control character as <0xNN>: the C0 controls other
 * than tab and newline, DEL, and the C1 control U+009B. Printable text, Japanese and the no-break
 * space stay as they are.
 */
#include "QtPrinters.h"
#include "common/TerminalText.h"

#include <gtest/gtest.h>

namespace soramado {
namespace {

TEST(TerminalText, ControlsAreShownEscapedAndTextStaysAsItIs) {
    struct Case {
        QString text;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("Late Jazz Club"), QStringLiteral("Late Jazz Club")},
        {QStringLiteral("朝の\tジャズ\n"), QStringLiteral("朝の\tジャズ\n")},
        {QStringLiteral("\x1b[2J\x1b]0;owned\x07title"), QStringLiteral("<0x1B>[2J<0x1B>]0;owned<0x07>title")},
        {QStringLiteral("a\rb"), QStringLiteral("a<0x0D>b")},
        {QString(QChar(0)) + u'x', QStringLiteral("<0x00>x")},
        {QStringLiteral("del\x7f"), QStringLiteral("del<0x7F>")},
        {QStringLiteral("csi\u009b2J nbsp\u00a0"), QStringLiteral("csi<0x9B>2J nbsp\u00a0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(withVisibleControls(c.text), c.shown);
    }
}

}  // namespace
}  // namespace soramado
