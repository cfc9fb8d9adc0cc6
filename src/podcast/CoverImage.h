#pragma once

#include <QByteArray>

namespace soramado {

// The cover of the feeds: the application's icon as a 1400 x 1400 PNG on an opaque
// background (podcast apps refuse smaller covers, and some show transparency as black),
// rendered from the packaged SVG at build time and built into the program.
QByteArray coverImagePng();

}  // namespace soramado
