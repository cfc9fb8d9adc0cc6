#pragma once

#include "library/Library.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace soramado {

// What LibraryWatch runs on its own thread: the library read whenever the file or its
// write-ahead log changed, and changed on request. The file is opened for each reading and
// closed again, read-only (LibraryOptions::readOnly), so that a library moved aside and begun
// anew is never held, and nothing is written by looking. Its reports go to `reports`, on the
// reader's thread.
class LibraryReader : public QObject {
public:
    struct Reports {
        std::function<void(std::vector<EpisodeEntry>)> entries;
        std::function<void()> noLibrary;
        // A reading that failed; empty once one succeeds again.
        std::function<void(QString)> problem;
        // A change asked for (retry, skip) that could not be made.
        std::function<void(QString)> changeFailed;
    };

    LibraryReader(QString path, std::chrono::milliseconds pollInterval, std::chrono::milliseconds busyTimeout,
                  Reports reports);
    ~LibraryReader() override;

    // On the reader's thread: sets up the watcher and the poll, then reads.
    void begin();
    // Reads when the files changed since the last reading, or always with `force`.
    void check(bool force);
    // Applies `step` to each id in one opening of the library for writing, then reads again.
    void change(const std::function<void(Library&, const QString&)>& step, const QStringList& ids);

private:
    // What stat says of the file and its log: any write changes it (a commit grows or rewrites
    // the log, a checkpoint rewrites the file), and so does a new file in the old one's place.
    struct Stamp {
        quint64 device = 0, inode = 0;
        qint64 size = 0, modifiedNs = 0;
        quint64 logInode = 0;
        qint64 logSize = -1, logModifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    std::optional<Stamp> stamp() const;
    void watchFiles();
    void scheduleCheck();
    void tell(const QString& problem);
    LibraryOptions options(bool readOnly) const;

    QString path_;
    std::chrono::milliseconds pollInterval_;
    std::chrono::milliseconds busyTimeout_;
    Reports reports_;
    QTimer* poll_ = nullptr;
    QTimer* soon_ = nullptr;
    QFileSystemWatcher* watcher_ = nullptr;
    std::optional<Stamp> read_;
    bool toldNoLibrary_ = false;
    QString toldProblem_;
};

}  // namespace soramado
