#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace soramado {

class Library;

// A situation the user must hear of although no single run failed loudly.
enum class AlertKind {
    NoGoodRun,       // no run reached the catalogue cleanly for longer than staleAfter
    KeywordSilent,   // a followed keyword has matched no series for longer than keywordSilence
    EpisodeLongDue,  // an episode has waited for its recording for longer than dueTooLong
    DiskLow,         // the last run found too little free space to record
};

// "no-good-run", "keyword-silent", "episode-due", "disk-low": the words stored and printed.
QString alertKindName(AlertKind kind);

struct Alert {
    AlertKind kind = AlertKind::NoGoodRun;
    // The keyword, the episode id; empty for the other kinds.
    QString subject;
    // Since when: the last good run (else the first run), the keyword's last match, the
    // episode's first sighting, the run that found the disk low.
    QDateTime since;
    // EpisodeLongDue: "series / title".
    QString episode;
    // DiskLow: what was free and the floor, in bytes.
    qint64 diskFree = 0;
    qint64 diskFloor = 0;
};

struct AlertLimits {
    std::chrono::seconds staleAfter = std::chrono::hours{24};
    std::chrono::seconds keywordSilence = std::chrono::hours{7 * 24};
    std::chrono::seconds dueTooLong = std::chrono::hours{48};
};

// The alerts in force at `now`, from what the library holds of the runs: a plain query, for
// the command line's status and the window alike. Throws AppError when the library cannot be read.
std::vector<Alert> currentAlerts(Library& library, const QDateTime& now, const AlertLimits& limits = {});

// Of `current`, those not told before; notes `current` as told. An alert whose situation ended
// is forgotten, so that it is told again if it comes back. Throws AppError as the library does.
std::vector<Alert> alertsToTell(Library& library, const std::vector<Alert>& current, const QDateTime& now);

}  // namespace soramado
