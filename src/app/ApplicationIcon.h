#pragma once

#include <QIcon>

namespace soramado {

// The icon that task bars and window switchers show: the installed theme's "soramado", or the
// one built into the program when no theme has it (a run from the build tree).
QIcon applicationIcon();

// The built-in icon alone.
QIcon bundledApplicationIcon();

}  // namespace soramado
