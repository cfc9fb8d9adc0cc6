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

// Where the recordings in progress are shown. On a terminal one line is redrawn with every
// recording in progress; otherwise a plain line per recording every `plainEvery`; with Quiet
// nothing at all. Finished lines go out whole in every mode but Quiet. Safe from any thread.
class ProgressBoard {
public:
    enum class Mode { Terminal, Plain, Quiet };
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    ProgressBoard(
        std::ostream& out, Mode mode, std::chrono::seconds plainEvery = std::chrono::seconds{10},
        Clock clock = [] { return std::chrono::steady_clock::now(); });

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
    void clearLine();

    std::ostream& out_;
    Mode mode_;
    std::chrono::seconds plainEvery_;
    Clock clock_;
    std::mutex mutex_;
    std::map<int, Slot> slots_;
    bool lineShown_ = false;
};

}  // namespace soramado::cli
