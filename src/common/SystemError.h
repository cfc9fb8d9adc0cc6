#pragma once

#include <QString>

namespace soramado {

// The system's text for an errno value ("No space left on device"). Safe to call from any
// thread, unlike std::strerror.
QString systemErrorText(int error);

}  // namespace soramado
