#pragma once

#include "recorder/RunAlerts.h"

#include <QDateTime>
#include <QString>

namespace soramado::cli {

// One alert as the command line and the desktop notification word it, one line: what is wrong,
// since when, and what to do. Outside text (keywords, titles) is shown as it stands; the caller
// flattens it for the terminal.
QString alertText(const Alert& alert, const QDateTime& now);

// "3 h", "2 d 4 h": how long from `since` to `now`.
QString spanText(const QDateTime& since, const QDateTime& now);

// "1.0 GiB", "500.0 MB": a size for people.
QString sizeText(qint64 bytes);

}  // namespace soramado::cli
