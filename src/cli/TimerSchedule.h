#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace soramado::cli {

// The next run of the watch timer as the user's systemd knows it: nothing when there is no
// systemctl, no user manager, no such timer or no run planned. Asks
// `systemctl --user show soramado-watch.timer`, waiting at most 2 seconds.
std::optional<QDateTime> watchTimerNextRun();

// What `systemctl show --timestamp=unix --value -p NextElapseUSecRealtime` printed: "@SECONDS"
// is a time; anything else (empty, "n/a") is none.
std::optional<QDateTime> timerTimeFrom(const QString& printed);

}  // namespace soramado::cli
