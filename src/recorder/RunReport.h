#pragma once

#include "catalogue/SeriesSearch.h"
#include "recorder/DiskFloor.h"
#include "recorder/MissedEpisodes.h"
#include "recorder/RecordingKeeping.h"
#include "recorder/Republished.h"
#include "recorder/RunAlerts.h"
#include "recorder/SubscriptionKeywords.h"
#include "recorder/WatchPlan.h"
#include "session/CatalogueEpisode.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace soramado {

// What became of the recordings a run started.
struct RecordingTally {
    int recorded = 0;
    // Not kept, whoever's fault it was (a stop not included).
    int failed = 0;
    // Of those, the ones that failed by their episode's own fault (a counted try).
    int failedEpisode = 0;
    // Kept, but the library could not note them even at the end of the run; the next run finds
    // them by their episode_id tag.
    int unnoted = 0;
    // The stop flag was set: the unfinished recordings were removed and are due at the next run.
    bool stopped = false;
    // Not started for want of space (DiskFloor), and the first such: still due, no try spent.
    int heldForSpace = 0;
    std::optional<DiskLow> diskLow;
};

// How a run that did all it could ended. A run that could not go on throws instead
// (RecorderError, AppError).
struct RunReport {
    // watch: the usable keywords of the subscriptions file, and the lines passed over.
    int keywords = 0;
    std::vector<BadSubscription> badSubscriptions;
    // The new-arrivals feed was read: false when there was nothing to look for.
    bool catalogueRead = false;
    // watch: every series a keyword matches, once, and those whose episodes could not be read.
    std::vector<SeriesRow> series;
    std::vector<SeriesFailure> seriesFailures;
    // What the run set out to record, oldest air day first for a watch (a dry run's answer).
    std::vector<CatalogueEpisode> wanted;
    // watch: episodes noticed leaving the catalogue unrecorded (none on a dry run).
    std::vector<MissedEpisode> missed;
    // record: ids no series listed, in order, and the episodes left out as recorded already.
    QStringList notFound;
    int alreadyRecorded = 0;
    // Episodes not recorded in this run as an unread file may be their recording (episodeHeldBack).
    int heldBack = 0;
    // watch: episodes recorded before under another id, left out.
    std::vector<RepublishedEpisode> republished;
    // Recordings kept as removed in this run (keeping, or deleted by the user), and those
    // keeping could not delete.
    std::vector<RemovedRecording> removed;
    std::vector<UndeletedRecording> undeleted;
    RecordingTally recordings;
    // What went wrong bringing the podcast feeds up to date after the recordings, a line each;
    // the recordings stand all the same.
    QStringList feedProblems;
    // watch: each followed keyword, in order, and whether it matched a series.
    std::vector<std::pair<QString, bool>> keywordMatches;
    // watch: the alerts this run told of for the first time (RunObserver::alertsRaised).
    std::vector<Alert> alerts;
};

}  // namespace soramado
