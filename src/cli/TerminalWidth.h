#pragma once

#include <QString>

namespace soramado::cli {

// Columns `text` takes on a terminal: East Asian wide and fullwidth characters take two,
// combining marks none, everything else one. The widths are glibc's wcwidth() under the
// C.UTF-8 locale (its table follows Unicode's EastAsianWidth.txt), asked in this thread only.
// `text` holds no controls (they are shown as <0xNN> before).
int displayWidth(const QString& text);

// `text` cut to at most `columns` columns, ending in "…" when it was cut; a wide character
// that would straddle the edge is left out whole.
QString fitToColumns(const QString& text, int columns);

}  // namespace soramado::cli
