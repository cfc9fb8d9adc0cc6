/*
 * Draws the progress of recordings in progress. start registers a slot; update recomputes the
 * slot's text, then either redraws the whole block of lines or prints a throttled plain line.
 * finish and note clear the block, print their line whole and redraw. The mutex guards slots_ and
 * linesShown_, and redraw and clearLines expect their caller to hold it.
 */
#include "cli/ProgressBoard.h"

#include "cli/CatalogueQueries.h"
#include "cli/CliOutput.h"
#include "cli/TerminalWidth.h"

#include <QStringList>

#include <cmath>

namespace soramado::cli {

QString progressText(std::optional<int> durationSeconds, double recordedSeconds, std::chrono::seconds elapsed,
                     double speed) {
    QStringList parts;
    const bool knowsLength = durationSeconds && *durationSeconds > 0;
    if (knowsLength) {
        // Capped at 100 because ffmpeg can write past the announced duration.
        const double percent = std::min(100.0, 100.0 * recordedSeconds / *durationSeconds);
        parts << QStringLiteral("%1%").arg(static_cast<int>(percent));
    }
    parts << formatDuration(static_cast<int>(elapsed.count()));
    if (speed > 0) parts << QStringLiteral("%1x").arg(speed, 0, 'f', 1);
    if (knowsLength && speed > 0) {
        // For a duration of 3000 s, 1350 s recorded and speed 1.5, the time left is 1650 / 1.5 =
        // 1100 seconds; ceil keeps a fraction of a second from showing as zero.
        const double left = std::max(0.0, *durationSeconds - recordedSeconds) / speed;
        parts << QStringLiteral("ETA ") + formatDuration(static_cast<int>(std::ceil(left)));
    }
    return parts.join(u' ');
}

QString watchSummary(int recorded, int failed, int skipped, int missed) {
    return QStringLiteral("watch: %1 recorded, %2 failed, %3 skipped, %4 missed")
        .arg(recorded)
        .arg(failed)
        .arg(skipped)
        .arg(missed);
}

ProgressBoard::ProgressBoard(std::ostream& out, Mode mode, std::chrono::seconds plainEvery, Clock clock,
                             Columns columns)
    : out_(out), mode_(mode), plainEvery_(plainEvery), clock_(std::move(clock)), columns_(std::move(columns)) {}

void ProgressBoard::start(int slot, const QString& title, std::optional<int> durationSeconds) {
    std::lock_guard lock(mutex_);
    const auto now = clock_();
    // Restarting a slot resets its clock, and the first plain line comes one plainEvery after the
    // start.
    slots_[slot] = Slot{title, durationSeconds, now, now, QString()};
}

void ProgressBoard::update(int slot, double recordedSeconds, double speed) {
    if (mode_ == Mode::Quiet) return;
    std::lock_guard lock(mutex_);
    auto found = slots_.find(slot);
    if (found == slots_.end()) return;
    Slot& s = found->second;
    const auto now = clock_();
    s.text = progressText(s.durationSeconds, recordedSeconds,
                          std::chrono::duration_cast<std::chrono::seconds>(now - s.started), speed);
    if (mode_ == Mode::Terminal) {
        redraw();
    } else if (now - s.lastPrinted >= plainEvery_) {
        s.lastPrinted = now;
        out_ << flat(s.title + QStringLiteral(": ") + s.text).toStdString() << std::endl;
    }
}

void ProgressBoard::finish(int slot, const QString& line) {
    std::lock_guard lock(mutex_);
    // The slot is erased before the redraw, so its progress line disappears and the finished line
    // stands in its place.
    slots_.erase(slot);
    if (mode_ == Mode::Quiet) return;
    clearLines();
    out_ << flat(line).toStdString() << '\n';
    if (mode_ == Mode::Terminal) redraw();
    out_.flush();
}

void ProgressBoard::note(const QString& line) {
    if (mode_ == Mode::Quiet) return;
    std::lock_guard lock(mutex_);
    clearLines();
    out_ << flat(line).toStdString() << '\n';
    if (mode_ == Mode::Terminal) redraw();
    out_.flush();
}

void ProgressBoard::clearLines() {
    if (linesShown_ == 0) return;
    // Back to the start of the first line drawn, then everything below it goes.
    out_ << '\r';
    // redraw writes no newline after the last line, so the cursor sits on that line; moving up n-1
    // lines reaches the first.
    if (linesShown_ > 1) out_ << "\033[" << linesShown_ - 1 << 'A';
    out_ << "\033[J";
    linesShown_ = 0;
}

void ProgressBoard::redraw() {
    const int measured = columns_ ? columns_() : 0;
    // The last column is left free: some terminals wrap as soon as it is written.
    const int width = (measured > 0 ? measured : 80) - 1;
    QStringList lines;
    for (const auto& [slot, s] : slots_) {
        // A slot with no update yet has no text and gets no line.
        if (s.text.isEmpty()) continue;
        const QString title = flat(s.title);
        // The title gets whatever the text and one space leave: at width 79 with 28 columns of
        // text, room is 50. With no room, the text is shown alone.
        const int room = width - displayWidth(s.text) - 1;
        lines << fitToColumns(room > 0 ? fitToColumns(title, room) + u' ' + s.text : s.text, width);
    }
    clearLines();
    if (lines.isEmpty()) return;
    out_ << lines.join(u'\n').toStdString();
    out_.flush();
    // The count tells the next clearLines how far up to go.
    linesShown_ = static_cast<int>(lines.size());
}

}  // namespace soramado::cli
