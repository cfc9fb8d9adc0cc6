#pragma once

#include "catalogue/SeriesSearch.h"
#include "library/Library.h"
#include "recorder/RecordedFiles.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace soramado {

// A recording the library now keeps as removed, and why.
struct RemovedRecording {
    enum class Why {
        Keeping,        // it fell outside its subscription's keeping and was deleted
        DeletedByUser,  // its file was gone
    };
    EpisodeEntry entry;  // as it was while recorded
    Why why = Why::Keeping;
};

// A recording keeping would delete that could not be deleted.
struct UndeletedRecording {
    QString file;
    QString error;
};

// How many recordings each subscription keeps: its own keeping (subscribe --keep), else the
// settings' keep and keep-days.
struct KeepingRules {
    std::map<QString, Library::Keeping> bySubscription;
    Library::Keeping fallback;
};

// The keeping of every keyword that matches the series' title. A series no keyword matches
// keeps all; so does one whose title a keyword cannot be matched against.
std::vector<Library::Keeping> keepingsOf(const SeriesRow& series, const QStringList& keywords,
                                         const KeepingRules& rules);

// Of one series' recordings, those that fall outside every keeping: beyond the newest N, or
// broadcast (else recorded) more than D days before `now`. A recording one keeping keeps stays.
// Newest first by broadcast start (from the id), else by when it was recorded.
std::vector<EpisodeEntry> outsideKeeping(std::vector<EpisodeEntry> recorded,
                                         const std::vector<Library::Keeping>& keepings, const QDateTime& now);

struct KeepingOutcome {
    std::vector<RemovedRecording> removed;
    std::vector<UndeletedRecording> undeleted;
};

// Deletes, series by series, the recordings under `folder` that fall outside their keeping,
// oldest first, and keeps each as removed. Only files soramado recorded itself
// (isOwnRecording) are deleted; others are left and not reported.
KeepingOutcome applyKeeping(Library& library, const std::vector<SeriesRow>& series, const QStringList& keywords,
                            const KeepingRules& rules, const QString& folder, const QString& ffprobePath,
                            const QDateTime& now);

// Recordings the library has under `folder` whose file is gone and that no file there carries
// (`foundIds`: the episode ids read from the folder's files): deleted by the user, so kept as
// removed and not recorded again.
std::vector<RemovedRecording> noteDeletedRecordings(Library& library, const QString& folder,
                                                    const std::map<QString, FoundRecording>& foundIds);

}  // namespace soramado
