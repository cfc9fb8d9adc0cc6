#pragma once

#include <QString>

namespace soramado {

// What one countdown tick shows: the remaining seconds in Label2, the clock figures (an empty
// text hides a figure), the progress bar's position, and whether the timer stops.
struct CountdownTick {
    QString label2;
    QString hours;    // Label6
    QString minutes;  // Label4
    QString seconds;  // Label5
    int position = 0;
    bool stopTimer = false;
};

// One tick: r = the caption's number - 1. Hours are shown from one hour up, minutes from one
// minute up, seconds always; the tick that reaches -1 stops the timer. The position is
// progressMax - r, kept inside 0..progressMax (a bar ignores values outside its range).
// A caption that is not a 32-bit integer throws AppError "EConvertError".
CountdownTick countdownTick(const QString& label2Caption, int progressMax);

}  // namespace soramado
