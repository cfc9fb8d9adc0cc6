#pragma once

#include "library/EpisodeEntry.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <vector>

namespace soramado {

class LibraryReader;

// Keeps a view of the library current while runs write to it, this process's and others'.
// The file is opened, read and changed on a thread of its own, so that the window never waits
// for it, even while another process holds it locked: it is read again when the watcher says
// its folder, the file or its write-ahead log changed, or when a poll finds them changed (a
// stat of the two). Every signal comes on the thread that made the watch.
class LibraryWatch : public QObject {
    Q_OBJECT

public:
    // `busyTimeout` bounds each wait for another process's lock on the worker thread.
    explicit LibraryWatch(QString libraryPath, std::chrono::milliseconds pollInterval = std::chrono::milliseconds(1000),
                          std::chrono::milliseconds busyTimeout = std::chrono::milliseconds(1000),
                          QObject* parent = nullptr);
    // Stops the thread and waits for it: at most what one library call waits (busyTimeout).
    ~LibraryWatch() override;

    const QString& path() const { return path_; }

    // Starts watching, with a reading at once; stop() ends it and closes the file. Both may be
    // called again.
    void start();
    void stop();
    bool watching() const { return thread_.isRunning(); }

    // Makes the episodes due at once, as soramado-cli retry does (a recorded one stays
    // recorded), or marks them not wanted, as skip does; then reads again. An id the library
    // does not know is passed over.
    void retry(const QStringList& ids);
    void skip(const QStringList& ids);

signals:
    // A new reading, in the library's order.
    void entriesRead(const std::vector<EpisodeEntry>& entries);
    // There is no library file: nothing was recorded or followed yet.
    void noLibrary();
    // Why the library could not be read now (damaged, newer, locked past the wait); empty
    // once a reading succeeds again.
    void problem(const QString& message);
    // Why a retry or a skip could not be made.
    void changeFailed(const QString& message);

private:
    QString path_;
    std::chrono::milliseconds pollInterval_;
    std::chrono::milliseconds busyTimeout_;
    QThread thread_;
    LibraryReader* reader_ = nullptr;
};

}  // namespace soramado
