#include "app/ClassicPalette.h"

namespace soramado {

QPalette classicWindowsPalette() {
    const QColor face(0xF0, 0xF0, 0xF0);      // COLOR_BTNFACE
    const QColor text(0x00, 0x00, 0x00);      // COLOR_WINDOWTEXT, COLOR_BTNTEXT
    const QColor window(0xFF, 0xFF, 0xFF);    // COLOR_WINDOW: lists and edit fields
    const QColor grayText(0x6D, 0x6D, 0x6D);  // COLOR_GRAYTEXT
    // COLOR_HIGHLIGHT is #0078D7; white on it comes to 4.499:1, just short of the 4.5:1 that
    // legible text needs, and Fusion paints a focused list's selection as a gradient lighter
    // than the colour it is given (#0077D7 came out as #1985DC, 3.87:1). From this one the
    // lightest painted pixel is #006CC5: 5.3:1.
    const QColor highlight(0x00, 0x69, 0xC0);
    const QColor highlightText(0xFF, 0xFF, 0xFF);

    QPalette palette;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, face);
        palette.setColor(group, QPalette::Button, face);
        palette.setColor(group, QPalette::Base, window);
        palette.setColor(group, QPalette::AlternateBase, face);
        palette.setColor(group, QPalette::WindowText, disabled ? grayText : text);
        palette.setColor(group, QPalette::ButtonText, disabled ? grayText : text);
        palette.setColor(group, QPalette::Text, disabled ? grayText : text);
        palette.setColor(group, QPalette::PlaceholderText, grayText);
        palette.setColor(group, QPalette::BrightText, QColor(0xFF, 0xFF, 0xFF));
        // The 3-D edges: COLOR_3DHIGHLIGHT, COLOR_3DLIGHT, COLOR_3DSHADOW, COLOR_3DDKSHADOW.
        palette.setColor(group, QPalette::Light, QColor(0xFF, 0xFF, 0xFF));
        palette.setColor(group, QPalette::Midlight, QColor(0xE3, 0xE3, 0xE3));
        palette.setColor(group, QPalette::Mid, QColor(0xB4, 0xB4, 0xB4));
        palette.setColor(group, QPalette::Dark, QColor(0xA0, 0xA0, 0xA0));
        palette.setColor(group, QPalette::Shadow, QColor(0x69, 0x69, 0x69));
        // A list keeps its selection blue when it loses the focus, as the classic list box does.
        palette.setColor(group, QPalette::Highlight, disabled ? face : highlight);
        palette.setColor(group, QPalette::HighlightedText, disabled ? grayText : highlightText);
        palette.setColor(group, QPalette::Link, QColor(0x00, 0x66, 0xCC));
        palette.setColor(group, QPalette::LinkVisited, QColor(0x80, 0x00, 0x80));
        palette.setColor(group, QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::NoRole, face);
    }
    return palette;
}

}  // namespace soramado
