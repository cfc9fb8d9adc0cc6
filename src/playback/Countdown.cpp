/*
 * Works out one countdown tick from the Label2 caption: it parses the number, subtracts one, and
 * splits the result into the clock figures and the progress position.
 */
#include "playback/Countdown.h"

#include "common/AppError.h"

#include <algorithm>
#include <cstdint>

namespace soramado {

CountdownTick countdownTick(const QString& label2Caption, int progressMax) {
    bool ok = false;
    const int n = label2Caption.toInt(&ok);
    if (!ok) throw AppError(ErrorKind::ConvertError, QStringLiteral("'%1' は整数ではありません").arg(label2Caption));
    // In 64 bits only so that the lowest caption cannot overflow on the way down.
    const std::int64_t r = std::int64_t{n} - 1;

    CountdownTick tick;
    tick.label2 = QString::number(r);
    // For example, caption "3661" gives r = 3660: hours "1", minutes "1", seconds "0", and with
    // progressMax 4000 the position is 340; caption "0" gives r = -1 and stops the timer.
    if (r >= 3600) tick.hours = QString::number(r / 3600);
    if (r >= 60) tick.minutes = QString::number((r % 3600) / 60);
    tick.seconds = QString::number(r % 60);
    const std::int64_t max = std::max(progressMax, 0);
    tick.position = static_cast<int>(std::clamp<std::int64_t>(max - r, 0, max));
    tick.stopTimer = r < 0;
    return tick;
}

}  // namespace soramado
