#pragma once

#include <QPalette>

namespace soramado {

// The colours of the classic Windows dialog the window reproduces: face #F0F0F0, black text,
// white lists with black text, the system's blue selection with white text, greyed text
// #6D6D6D. Every role
// of every group is set, so that no colour of the desktop theme (a dark one above all) mixes
// into the light face.
QPalette classicWindowsPalette();

}  // namespace soramado
