#pragma once

#include "podcast/FeedPlan.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

namespace soramado {

// What writeFeedFolder did, by name below the feed folder.
struct FeedFolderReport {
    QStringList written;    // new or changed
    QStringList unchanged;  // already these bytes: not touched, so a web server's Last-Modified holds
    QStringList removed;    // soramado's own, no longer wanted
    QStringList foreign;    // left as they are: soramado did not write them, or they changed since
    QStringList problems;   // a file that could not be written or removed, and why
};

// Makes the feed folder `folder` hold `files`, touching only what soramado wrote there. It knows
// its own files by the SHA-256 of what it wrote, kept in the folder (written-by-soramado.sha256,
// the format of sha256sum): a file of a wanted name is replaced only when it is missing or
// holds what soramado wrote, and one no longer wanted is removed only when it still holds it. A
// file anyone else put there or changed (a cover of the user's own, say) stays, and soramado
// forgets it. Each file is replaced in one step (written beside it, then renamed), so a web
// server never serves half a feed. New files and folders get what the umask allows, as the
// recordings do, so the server that serves those can read these.
// One writer at a time: another waits up to `lockWait` for the folder's lock. Throws AppError
// when the folder cannot be made, locked or is not a plain folder (a symbolic link is not
// followed), or when the list of its files cannot be read or written; a single file that cannot
// be written or removed is a problem of the report, and the others are still done.
FeedFolderReport writeFeedFolder(const QString& folder, const std::vector<FeedFile>& files,
                                 std::chrono::milliseconds lockWait = std::chrono::seconds(30));

}  // namespace soramado
