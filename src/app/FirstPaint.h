#pragma once

#include <functional>

class QWidget;

namespace soramado {

// Runs `work` once `window` has been painted for the first time and that paint has gone to the
// screen: what the first sight of the window does not need waits until it is there.
void afterFirstPaint(QWidget* window, std::function<void()> work);

}  // namespace soramado
