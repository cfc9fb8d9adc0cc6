#pragma once

// A folder of the test made one this process cannot write, its files in it as they were.

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

namespace soramado::test {

// A user is kept out by the folder's mode (0555). Modes do not stop root: for root a tmpfs is
// mounted read-only over the folder, holding copies of its files, and the test is skipped
// where it may not mount. Undone when it goes (the tmpfs and what was written to it with it).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString path) : path_(std::move(path)), native_(QFile::encodeName(path_)) {
        if (::geteuid() != 0) {
            made_ = ::chmod(native_.constData(), 0555) == 0;
            why_ = made_ ? QString() : QStringLiteral("chmod failed");
            return;
        }
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(path_).entryList(QDir::Files | QDir::Hidden))
            files[name] = fileBytes(dir(name));
        if (::mount("tmpfs", native_.constData(), "tmpfs", 0, "size=8m,mode=0700") != 0) {
            why_ = QStringLiteral("cannot mount a tmpfs here (errno %1)").arg(errno);
            return;
        }
        mounted_ = true;
        for (const auto& [name, bytes] : files) writeBytes(dir(name), bytes);
        made_ = ::mount(nullptr, native_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        why_ = made_ ? QString() : QStringLiteral("cannot remount the tmpfs read-only (errno %1)").arg(errno);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    ~ReadOnlyFolder() {
        if (mounted_) ::umount2(native_.constData(), MNT_DETACH);
        else ::chmod(native_.constData(), 0700);
    }

    bool made() const { return made_; }
    QString why() const { return why_; }
    // What the system says when this folder is written to.
    QString writeError() const {
        return mounted_ ? QStringLiteral("Read-only file system") : QStringLiteral("Permission denied");
    }

private:
    QString dir(const QString& name) const { return QDir(path_).filePath(name); }

    QString path_;
    QByteArray native_;
    bool made_ = false;
    bool mounted_ = false;
    QString why_;
};

}  // namespace soramado::test
