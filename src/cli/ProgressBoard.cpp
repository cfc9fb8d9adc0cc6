#include "cli/ProgressBoard.h"

#include "cli/CatalogueQueries.h"

#include <QStringList>

#include <cmath>

namespace soramado::cli {

QString progressText(std::optional<int> durationSeconds, double recordedSeconds, std::chrono::seconds elapsed,
                     double speed) {
    QStringList parts;
    const bool knowsLength = durationSeconds && *durationSeconds > 0;
    if (knowsLength) {
        const double percent = std::min(100.0, 100.0 * recordedSeconds / *durationSeconds);
        parts << QStringLiteral("%1%").arg(static_cast<int>(percent));
    }
    parts << formatDuration(static_cast<int>(elapsed.count()));
    if (speed > 0) parts << QStringLiteral("%1x").arg(speed, 0, 'f', 1);
    if (knowsLength && speed > 0) {
        const double left = std::max(0.0, *durationSeconds - recordedSeconds) / speed;
        parts << QStringLiteral("ETA ") + formatDuration(static_cast<int>(std::ceil(left)));
    }
    return parts.join(u' ');
}

ProgressBoard::ProgressBoard(std::ostream& out, Mode mode, std::chrono::seconds plainEvery, Clock clock)
    : out_(out), mode_(mode), plainEvery_(plainEvery), clock_(std::move(clock)) {}

void ProgressBoard::start(int slot, const QString& title, std::optional<int> durationSeconds) {
    std::lock_guard lock(mutex_);
    const auto now = clock_();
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
        out_ << (s.title + QStringLiteral(": ") + s.text).toStdString() << std::endl;
    }
}

void ProgressBoard::finish(int slot, const QString& line) {
    std::lock_guard lock(mutex_);
    slots_.erase(slot);
    if (mode_ == Mode::Quiet) return;
    clearLine();
    out_ << line.toStdString() << '\n';
    if (mode_ == Mode::Terminal) redraw();
    out_.flush();
}

void ProgressBoard::note(const QString& line) {
    if (mode_ == Mode::Quiet) return;
    std::lock_guard lock(mutex_);
    clearLine();
    out_ << line.toStdString() << '\n';
    if (mode_ == Mode::Terminal) redraw();
    out_.flush();
}

void ProgressBoard::clearLine() {
    if (lineShown_) out_ << "\r\033[K";
    lineShown_ = false;
}

void ProgressBoard::redraw() {
    QStringList shown;
    for (const auto& [slot, s] : slots_)
        if (!s.text.isEmpty()) shown << s.title.left(40) + u' ' + s.text;
    if (shown.isEmpty()) return;
    out_ << "\r\033[K" << shown.join(QStringLiteral(" | ")).toStdString();
    out_.flush();
    lineShown_ = true;
}

}  // namespace soramado::cli
