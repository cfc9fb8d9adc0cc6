#include "app/LibraryReader.h"

#include "common/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>
#include <sys/stat.h>

namespace soramado {

namespace {

// A burst of writes (a run noting each step) is read once, shortly after it.
constexpr std::chrono::milliseconds kSettleTime{150};

qint64 nanoseconds(const struct timespec& time) { return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec; }

}  // namespace

LibraryReader::LibraryReader(QString path, std::chrono::milliseconds pollInterval,
                             std::chrono::milliseconds busyTimeout, Reports reports)
    : path_(std::move(path)), pollInterval_(pollInterval), busyTimeout_(busyTimeout), reports_(std::move(reports)) {}

LibraryReader::~LibraryReader() = default;

void LibraryReader::begin() {
    poll_ = new QTimer(this);
    poll_->setInterval(pollInterval_);
    connect(poll_, &QTimer::timeout, this, [this] { check(false); });
    poll_->start();
    soon_ = new QTimer(this);
    soon_->setSingleShot(true);
    soon_->setInterval(kSettleTime);
    connect(soon_, &QTimer::timeout, this, [this] { check(false); });
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { scheduleCheck(); });
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        watchFiles();
        scheduleCheck();
    });
    watchFiles();
    check(true);
}

void LibraryReader::scheduleCheck() {
    if (!soon_->isActive()) soon_->start();
}

// The folder tells of the file and its log coming and going; the watcher forgets a file that
// was removed, so both are looked for again each time the folder changes. The poll covers
// what the watcher cannot see (a folder made later, a file system without notifications).
void LibraryReader::watchFiles() {
    const QString folder = QFileInfo(path_).absolutePath();
    QStringList wanted;
    const QStringList watched = watcher_->files() + watcher_->directories();
    for (const QString& path : {folder, path_, path_ + QStringLiteral("-wal")})
        if (!watched.contains(path) && QFileInfo::exists(path)) wanted.append(path);
    if (!wanted.isEmpty()) watcher_->addPaths(wanted);
}

std::optional<LibraryReader::Stamp> LibraryReader::stamp() const {
    struct stat file {};
    if (::stat(QFile::encodeName(path_).constData(), &file) != 0) return std::nullopt;
    Stamp now{static_cast<quint64>(file.st_dev), static_cast<quint64>(file.st_ino), file.st_size,
              nanoseconds(file.st_mtim)};
    struct stat log {};
    if (::stat(QFile::encodeName(path_ + QStringLiteral("-wal")).constData(), &log) == 0) {
        now.logInode = static_cast<quint64>(log.st_ino);
        now.logSize = log.st_size;
        now.logModifiedNs = nanoseconds(log.st_mtim);
    }
    return now;
}

LibraryOptions LibraryReader::options(bool readOnly) const {
    LibraryOptions options;
    options.busyTimeout = busyTimeout_;
    options.readOnly = readOnly;
    return options;
}

void LibraryReader::tell(const QString& problem) {
    if (problem == toldProblem_) return;
    toldProblem_ = problem;
    reports_.problem(problem);
}

void LibraryReader::check(bool force) {
    const std::optional<Stamp> before = stamp();
    if (!before) {
        read_.reset();
        tell({});
        if (!toldNoLibrary_) reports_.noLibrary();
        toldNoLibrary_ = true;
        return;
    }
    toldNoLibrary_ = false;
    if (!force && read_ == before) return;
    try {
        std::vector<EpisodeEntry> entries = Library::open(path_, options(true)).entries();
        // The stamp from before: a write that came while reading is read at the next look. (The
        // first opening may make the log, which costs one reading more.)
        read_ = before;
        tell({});
        reports_.entries(std::move(entries));
    } catch (const AppError& error) {
        // Read again at the next look, changed or not.
        read_.reset();
        tell(error.message());
    }
}

void LibraryReader::change(const std::function<void(Library&, const QString&)>& step, const QStringList& ids) {
    try {
        Library library = Library::open(path_, options(false));
        for (const QString& id : ids) step(library, id);
    } catch (const AppError& error) {
        reports_.changeFailed(error.message());
    }
    check(true);
}

}  // namespace soramado
