#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace soramado {

// One watch run as the library keeps it: when, how long, how far it got, and whose fault what
// failed was. Times are UTC.
struct RunRecord {
    QDateTime started;
    double seconds = 0;
    bool reachedCatalogue = false;
    int recorded = 0;
    // Recordings that failed by their episode's own fault (a cut or missing stream).
    int failedEpisode = 0;
    // Recordings that failed by no fault of their episode (network, disk, ffmpeg, an outage).
    int failedOther = 0;
    // Followed series whose episode list could not be read.
    int seriesUnread = 0;
    bool stopped = false;
    // What ended the run before its end; empty when it ran through.
    QString error;
    // Set when the run found too little free space to record: what was free and the floor.
    std::optional<qint64> diskFree;
    std::optional<qint64> diskFloor;

    // Reached the catalogue and nothing failed that was not an episode's own fault.
    bool good() const {
        return reachedCatalogue && error.isEmpty() && failedOther == 0 && seriesUnread == 0 && !stopped;
    }
};

// What the user has been told, kept so that each is told once until it ends: a kind and what
// it is about (a keyword, an episode id; empty when the kind says it all).
struct AlertKey {
    QString kind;
    QString subject;
    friend bool operator<(const AlertKey& a, const AlertKey& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.subject < b.subject;
    }
    friend bool operator==(const AlertKey& a, const AlertKey& b) = default;
};

// A followed keyword and since when it has matched no series (the last time it did, else the
// first time a run looked for it).
struct KeywordSilence {
    QString keyword;
    QDateTime since;
};

}  // namespace soramado
