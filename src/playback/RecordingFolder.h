#pragma once

#include "common/UniqueFd.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace soramado {

// The private folder a recording is written in: ".soramado-recording-XXXXXX" inside the
// target folder, made by mkdtemp (mode 0700, so no other user can put anything in it), and
// locked with flock for as long as it exists, so that a later run can tell the folder of a
// live recording from one its dead owner left. Going, it removes itself and what it holds.
class RecordingFolder {
public:
    explicit RecordingFolder(const QString& parent);
    ~RecordingFolder();
    RecordingFolder(const RecordingFolder&) = delete;
    RecordingFolder& operator=(const RecordingFolder&) = delete;

    bool made() const { return static_cast<bool>(folder_); }
    // Why it was not made, as an errno value.
    int error() const { return error_; }
    // The target folder and the private one, open.
    int parentFd() const { return parent_.get(); }
    int fd() const { return folder_.get(); }
    QString path() const;

private:
    QString parentPath_;
    QByteArray name_;
    UniqueFd parent_;
    UniqueFd folder_;
    int error_ = 0;
};

// A file name of the older "<name>.part-XXXXXX.m4a" pattern, in which a recording in progress
// was written before private folders: not a recording, whoever looks at the folder.
bool isTemporaryRecordingFile(const QString& fileName);

// Removes what recordings whose process died left under `folder` and its subfolders (a few
// levels deep, never through a link): private folders that nobody holds locked, and files of
// the older "<name>.part-XXXXXX.m4a" pattern. Returns the paths it removed.
QStringList removeAbandonedRecordings(const QString& folder);

}  // namespace soramado
