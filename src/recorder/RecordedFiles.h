#pragma once

#include <QString>

#include <map>

namespace soramado {

class Library;

struct FoundRecording {
    QString file;
    qint64 bytes = 0;
};

// Every recording under `folder` (its .m4a files, in series folders or not, hidden names and
// links passed over) by the episode id its episode_id tag carries. Each file is read with
// `ffprobePath` once: what it said is kept in the library by path, size and modification time.
// With `note`, episodes found are noted in the library as recorded, so that a new or rebuilt
// library knows them; without it (a dry run) the library is only read. A library that cannot be
// written does not stop it: what was found is still returned.
std::map<QString, FoundRecording> recordingsOnDisk(const QString& folder, const QString& ffprobePath, Library& library,
                                                   bool note = true);

}  // namespace soramado
