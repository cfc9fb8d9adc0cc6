#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>

namespace soramado::cli {

// One recording's progress as shown: "45% 0:01:23 1.5x ETA 0:01:40". The percent is of the
// episode's duration, from what ffmpeg has written; ETA = what is left / speed. Parts that
// cannot be known (no duration, no speed yet) are left out.
QString progressText(std::optional<int> durationSeconds, double recordedSeconds, std::chrono::seconds elapsed,
                     double speed);

// The line a watch run ends with: "watch: 2 recorded, 1 failed, 0 skipped, 3 missed".
QString watchSummary(int recorded, int failed, int skipped, int missed);

// Where the recordings in progress are shown. On a terminal one line per recording in
// progress, each cut to the terminal's width in display columns (a wide character counts two)
// and redrawn in place; the width is asked again whenever `columns` is called anew (on
// SIGWINCH). Otherwise a plain line per recording every `plainEvery`; with Quiet nothing at
// all. Finished lines go out whole in every mode but Quiet. Outside text is shown with its
// controls as <0xNN>. Safe from any thread.
class ProgressBoard {
public:
    enum class Mode { Terminal, Plain, Quiet };
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // The terminal's width in columns; 0 when unknown (80 is assumed).
    using Columns = std::function<int()>;

    ProgressBoard(
        std::ostream& out, Mode mode, std::chrono::seconds plainEvery = std::chrono::seconds{10},
        Clock clock = [] { return std::chrono::steady_clock::now(); }, Columns columns = nullptr);

    void start(int slot, const QString& title, std::optional<int> durationSeconds);
    void update(int slot, double recordedSeconds, double speed);
    // Ends the slot and writes `line` as a line of its own.
    void finish(int slot, const QString& line);
    // A line between the progress lines (plans, messages).
    void note(const QString& line);

private:
    struct Slot {
        QString title;
        std::optional<int> durationSeconds;
        std::chrono::steady_clock::time_point started;
        std::chrono::steady_clock::time_point lastPrinted;
        QString text;
    };
    void redraw();
    void clearLines();

    std::ostream& out_;
    Mode mode_;
    std::chrono::seconds plainEvery_;
    Clock clock_;
    Columns columns_;
    std::mutex mutex_;
    std::map<int, Slot> slots_;
    int linesShown_ = 0;
};

}  // namespace soramado::cli
