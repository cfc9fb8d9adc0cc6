#pragma once

#include <QString>

namespace soramado {

// C0 and C1 controls and DEL: written raw to a terminal they would move its cursor or start its
// commands (ESC, CSI). A tab and a line feed only lay the text out.
constexpr bool isTerminalControl(char32_t c) noexcept {
    return (c < 0x20 && c != u'\t' && c != u'\n') || (c >= 0x7F && c <= 0x9F);
}

// `text` with every terminal control written as <0xNN>, for lines that carry text from a feed
// (titles, addresses) to standard output or standard error.
QString withVisibleControls(const QString& text);

}  // namespace soramado
