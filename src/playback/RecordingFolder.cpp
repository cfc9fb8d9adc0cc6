#include "playback/RecordingFolder.h"

#include <QFile>
#include <QRegularExpression>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace soramado {
namespace {

constexpr char kPrefix[] = ".soramado-recording-";
// The music folder, a series folder in it, and one more level.
constexpr int kMaxDepth = 2;
constexpr int kAttempts = 10;

bool isPrivateFolderName(const QByteArray& name) {
    static const QRegularExpression pattern(QStringLiteral(R"(^\.soramado-recording-[A-Za-z0-9]{6}$)"));
    return pattern.match(QString::fromLatin1(name)).hasMatch();
}

UniqueFd openFolderAt(int parent, const char* name) {
    return UniqueFd(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The names in the open folder `fd`, "." and ".." left out.
std::vector<QByteArray> namesIn(int fd) {
    std::vector<QByteArray> names;
    UniqueFd own = openFolderAt(fd, ".");
    DIR* dir = own ? ::fdopendir(own.get()) : nullptr;
    if (dir == nullptr) return names;
    own.release();
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// Removes what the private folder holds, then the folder itself when `name` in `parent` is
// still that folder.
bool removeFolder(int parent, const QByteArray& name, int folder) {
    for (const QByteArray& entry : namesIn(folder)) ::unlinkat(folder, entry.constData(), 0);
    struct stat ours {
    }, named{};
    if (::fstat(folder, &ours) != 0 || ::fstatat(parent, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        ours.st_dev != named.st_dev || ours.st_ino != named.st_ino)
        return false;
    return ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0;
}

void sweep(int fd, const QString& path, int depth, QStringList& removed) {
    for (const QByteArray& name : namesIn(fd)) {
        struct stat entry {};
        if (::fstatat(fd, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const QString entryPath = path + u'/' + QFile::decodeName(name);
        if (S_ISREG(entry.st_mode) && isTemporaryRecordingFile(QFile::decodeName(name))) {
            if (::unlinkat(fd, name.constData(), 0) == 0) removed.append(entryPath);
        } else if (S_ISDIR(entry.st_mode)) {
            const UniqueFd folder = openFolderAt(fd, name.constData());
            if (!folder) continue;
            if (!isPrivateFolderName(name)) {
                if (depth < kMaxDepth) sweep(folder.get(), entryPath, depth + 1, removed);
            } else if (::flock(folder.get(), LOCK_EX | LOCK_NB) == 0 && removeFolder(fd, name, folder.get())) {
                // A recording that is still running holds the lock.
                removed.append(entryPath);
            }
        }
    }
}

}  // namespace

RecordingFolder::RecordingFolder(const QString& parent) : parentPath_(parent) {
    const QByteArray parentName = QFile::encodeName(parent);
    parent_.reset(::open(parentName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent_) {
        error_ = errno;
        return;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        QByteArray path = parentName + '/' + kPrefix + "XXXXXX";
        if (::mkdtemp(path.data()) == nullptr) {
            error_ = errno;
            return;
        }
        name_ = path.mid(path.lastIndexOf('/') + 1);
        UniqueFd folder = openFolderAt(parent_.get(), name_.constData());
        struct stat status {};
        // The lock is free unless the clean-up of another run took this folder for an
        // abandoned one in the moment before it was locked; then it is gone, and the next
        // name is tried.
        if (folder && ::flock(folder.get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(folder.get(), &status) == 0 &&
            status.st_nlink > 0 && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0) {
            folder_ = std::move(folder);
            return;
        }
    }
    error_ = EEXIST;
}

RecordingFolder::~RecordingFolder() {
    if (folder_) removeFolder(parent_.get(), name_, folder_.get());
}

QString RecordingFolder::path() const { return parentPath_ + u'/' + QFile::decodeName(name_); }

bool isTemporaryRecordingFile(const QString& fileName) {
    static const QRegularExpression pattern(QStringLiteral(R"(^.+\.part-[A-Za-z0-9]{6}\.m4a$)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(fileName).hasMatch();
}

QStringList removeAbandonedRecordings(const QString& folder) {
    QStringList removed;
    // The music folder itself may be a link; nothing under it is followed.
    const UniqueFd top(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (top) sweep(top.get(), folder, 0, removed);
    return removed;
}

}  // namespace soramado
