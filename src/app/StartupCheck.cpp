/*
 * Waits for two answers, a reading of the library and a settled systemd timer status, then builds
 * the startup notice, notes it as told and emits found (only when it is not empty) and done. A
 * reading sets entries_, and noLibrary or a problem sets it to an empty list; timerKnown_ is set
 * once the status is no longer Asking. Each answer calls tryToFinish, which acts only once both
 * are in.
 */
#include "app/StartupCheck.h"

#include "app/LibraryWatch.h"
#include "common/AppError.h"
#include "desktop/SystemdUserTimer.h"

namespace soramado {

StartupCheck::StartupCheck(QString libraryPath, QString userBus, std::chrono::milliseconds busyTimeout,
                           std::chrono::milliseconds dbusTimeout, QObject* parent)
    : QObject(parent), libraryPath_(std::move(libraryPath)),
      watch_(new LibraryWatch(libraryPath_, std::chrono::hours(1), busyTimeout, this)),
      systemd_(new SystemdUserTimer(std::move(userBus), dbusTimeout, this)) {
    // One reading is enough; a library that cannot be read now has nothing to tell.
    connect(watch_, &LibraryWatch::entriesRead, this, [this](const std::vector<EpisodeEntry>& entries) {
        entries_ = entries;
        tryToFinish();
    });
    const auto none = [this] {
        // A reading that already arrived is kept; a later noLibrary or problem does not replace it
        // with an empty list.
        if (!entries_) entries_.emplace();
        tryToFinish();
    };
    connect(watch_, &LibraryWatch::noLibrary, this, none);
    connect(watch_, &LibraryWatch::problem, this, [none](const QString& problem) {
        // An empty problem text is not taken as an answer.
        if (!problem.isEmpty()) none();
    });
    connect(systemd_, &SystemdUserTimer::changed, this, [this] {
        if (systemd_->status().reach == BackgroundTimerStatus::Reach::Asking) return;
        timerKnown_ = true;
        tryToFinish();
    });
}

void StartupCheck::start() {
    watch_->start();
    systemd_->refresh();
}

void StartupCheck::tryToFinish() {
    // The watch is stopped below, so any later answer returns here and found and done come at most
    // once.
    if (!entries_ || !timerKnown_ || !watch_->watching()) return;
    watch_->stop();
    const QString memoryPath = noticeMemoryPath(libraryPath_);
    NoticeMemory memory;
    QString unremembered;
    try {
        memory = readNoticeMemory(memoryPath);
    } catch (const AppError& error) {
        unremembered = error.message();
    }
    const StartupNotice notice = startupNotice(*entries_, systemd_->status(), memory);
    if (!notice.empty()) {
        // When the memory could not be read, it is not written either, so the file is not
        // overwritten with only this notice's ids.
        if (unremembered.isEmpty()) {
            try {
                writeNoticeMemory(memoryPath, notice.told(memory));
            } catch (const AppError& error) {
                unremembered = error.message();
            }
        }
        emit found(notice, unremembered);
    }
    emit done();
}

}  // namespace soramado
