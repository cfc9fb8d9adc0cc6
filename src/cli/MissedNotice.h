#pragma once

#include <QStringList>

#include <chrono>

namespace soramado::cli {

// Tells the desktop which episodes were missed, through org.freedesktop.Notifications on the
// session bus at `busAddress` (empty: nobody is told). Each call to the bus waits at most
// `limit`; with no bus or no notification service nothing happens, since the run's own message
// on standard error is the main report.
void announceMissed(const QString& busAddress, const QStringList& episodes,
                    std::chrono::milliseconds limit = std::chrono::seconds{2});

}  // namespace soramado::cli
