#pragma once

#include "session/CatalogueEpisode.h"

#include <QString>

#include <map>
#include <vector>

namespace soramado {

class Library;

struct FoundRecording {
    QString file;
    qint64 bytes = 0;
};

// A .m4a file whose tags were not read in this run, and why.
struct UnreadRecording {
    QString file;
    QString reason;
};

struct RecordingsOnDisk {
    // By the episode id its episode_id tag carries; one file for each.
    std::map<QString, FoundRecording> byEpisode;
    // Not read now (an I/O error, ffprobe stuck or killed): any episode filed into the folder
    // that holds one may be its recording.
    std::vector<UnreadRecording> unread;
    // Neither its boxes nor ffprobe tell its tags: a recording of no episode.
    std::vector<UnreadRecording> unusable;
};

// Every recording under `folder` (its .m4a files, in series folders or not, hidden names and
// links passed over) by the episode id its episode_id tag carries. Each file is read once, in
// this process (ffprobe at `ffprobePath` only for a file it cannot tell): what it said is kept
// in the library by path, size and modification time, by a dry run too. A file that could not
// be read is not kept, and is read again by the next run. With `note`, episodes found are
// noted in the library as recorded, so that a new or rebuilt library knows them; without it
// (a dry run) no episode is changed. A library that cannot be written does not stop it: what
// was found is still returned.
RecordingsOnDisk recordingsOnDisk(const QString& folder, const QString& ffprobePath, Library& library,
                                  bool note = true);

// The unread file that could be the recording of `episode` (one in the folder it is filed
// into under `folder`), or null.
const UnreadRecording* unreadFileOf(const RecordingsOnDisk& onDisk, const QString& folder,
                                    const CatalogueEpisode& episode);

}  // namespace soramado
