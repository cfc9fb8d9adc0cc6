/*
 * Decides which recorded episodes fall outside a series' keeping and deletes them, and notes as
 * removed the recordings whose files disappeared. applyKeeping gathers each series' keepings from
 * the subscription keywords that match its title. It ranks that series' recordings under the
 * folder newest first and deletes, oldest first, those no keeping holds. It deletes only after
 * isOwnRecording proves the file its own. noteDeletedRecordings works alone, against the ids a
 * scan of the folder found.
 */
#include "recorder/RecordingKeeping.h"

#include "catalogue/EpisodeDuration.h"
#include "catalogue/IsoDateTime.h"
#include "catalogue/KeywordMatcher.h"
#include "common/SystemError.h"
#include "recorder/OwnRecording.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace soramado {

namespace {

// When the episode was broadcast (from its id), else when it was recorded; ms since the epoch.
qint64 episodeTime(const EpisodeEntry& entry) {
    // The broadcast start is preferred, so a re-recorded old episode still ranks by when it aired.
    try {
        const QString start = EpisodeStartText(entry.info.id);
        if (!start.isEmpty()) return isoDateTimeToMSecs(start);
    } catch (const AppError&) {
        // An id without a broadcast time: the recording's own time serves.
    }
    // Both fallbacks are UTC-independent epoch milliseconds, so they compare directly with
    // broadcast times.
    return entry.recordedAt ? entry.recordedAt->toMSecsSinceEpoch() : entry.firstSeen.toMSecsSinceEpoch();
}

// rank 0 is the newest. With newest = 3, ranks 0 to 2 are kept and rank 3 is not. A keeping with
// neither limit keeps everything.
bool keeps(const Library::Keeping& keeping, int rank, qint64 time, const QDateTime& now) {
    if (keeping.newest && rank >= *keeping.newest) return false;
    if (keeping.days && time < now.addDays(-*keeping.days).toMSecsSinceEpoch()) return false;
    return true;
}

// The trailing slash keeps "/music/ab/x" from counting as under "/music/a". The folder itself is
// not under itself.
bool isUnder(const QString& file, const QString& folder) {
    return QDir::cleanPath(file).startsWith(QDir::cleanPath(folder) + u'/');
}

}  // namespace

std::vector<Library::Keeping> keepingsOf(const SeriesRow& series, const QStringList& keywords,
                                         const KeepingRules& rules) {
    std::vector<Library::Keeping> found;
    for (const QString& keyword : keywords) {
        bool matches = true;
        try {
            // A keyword that cannot be compiled makes the whole series keep everything, rather
            // than risk deleting by a partial rule set.
            matches = KeywordMatcher(keyword).matches(series.title.toStdU16String());
        } catch (const AppError&) {
            return {Library::Keeping{}};
        }
        if (!matches) continue;
        const auto own = rules.bySubscription.find(keyword);
        found.push_back(own != rules.bySubscription.end() ? own->second : rules.fallback);
    }
    // A series no keyword matches keeps everything.
    if (found.empty()) found.push_back(Library::Keeping{});
    return found;
}

std::vector<EpisodeEntry> outsideKeeping(std::vector<EpisodeEntry> recorded,
                                         const std::vector<Library::Keeping>& keepings, const QDateTime& now) {
    // Sorted by time descending; stable, so equal times keep the library's order and their ranks
    // stay the same from run to run.
    std::stable_sort(recorded.begin(), recorded.end(),
                     [](const EpisodeEntry& a, const EpisodeEntry& b) { return episodeTime(a) > episodeTime(b); });
    std::vector<EpisodeEntry> outside;
    for (std::size_t rank = 0; rank < recorded.size(); ++rank) {
        const qint64 time = episodeTime(recorded[rank]);
        // The keepings are a union: with {newest 2} and {days 7}, an episode ranked 5 that aired 3
        // days ago is still kept.
        const bool kept = std::any_of(keepings.begin(), keepings.end(), [&](const Library::Keeping& keeping) {
            return keeps(keeping, static_cast<int>(rank), time, now);
        });
        if (!kept) outside.push_back(recorded[rank]);
    }
    // Oldest first: a run stopped half-way has deleted the least wanted.
    std::reverse(outside.begin(), outside.end());
    return outside;
}

KeepingOutcome applyKeeping(Library& library, const std::vector<SeriesRow>& series, const QStringList& keywords,
                            const KeepingRules& rules, const QString& folder, const QString& ffprobePath,
                            const QDateTime& now) {
    KeepingOutcome outcome;
    for (const SeriesRow& row : series) {
        const std::vector<Library::Keeping> keepings = keepingsOf(row, keywords, rules);
        // Nothing to delete, so the library is not read for this series.
        if (std::any_of(keepings.begin(), keepings.end(), [](const auto& k) { return k.keepsAll(); })) continue;
        std::vector<EpisodeEntry> recorded = library.seriesEntries(row.siteId, row.cornerSiteId);
        std::erase_if(recorded, [&](const EpisodeEntry& entry) {
            return entry.state != EpisodeState::Recorded || !isUnder(entry.file, folder);
        });
        for (const EpisodeEntry& entry : outsideKeeping(std::move(recorded), keepings, now)) {
            // An entry whose file cannot be proven soramado's is skipped silently, neither deleted
            // nor reported.
            if (!isOwnRecording(entry, folder, ffprobePath)) continue;
            if (std::remove(QFile::encodeName(entry.file).constData()) != 0) {
                // The library still says recorded, so the next run tries again.
                outcome.undeleted.push_back({entry.file, systemErrorText(errno)});
                continue;
            }
            library.markRemoved(entry.info.id, QStringLiteral("deleted by keeping"));
            outcome.removed.push_back({entry, RemovedRecording::Why::Keeping});
        }
    }
    return outcome;
}

std::vector<RemovedRecording> noteDeletedRecordings(Library& library, const QString& folder,
                                                    const std::map<QString, FoundRecording>& foundIds) {
    std::vector<RemovedRecording> removed;
    for (const EpisodeEntry& entry : library.entries(Library::Filter::All)) {
        // An id the scan found on disk is still there, wherever the library thinks it is.
        if (entry.state != EpisodeState::Recorded || !isUnder(entry.file, folder) || foundIds.count(entry.info.id))
            continue;
        // Only a file certainly gone: one that cannot be looked at now may still be there.
        struct stat info {};
        // errno is read only when lstat failed; any error other than ENOENT may hide a file that
        // still exists.
        if (lstat(QFile::encodeName(entry.file).constData(), &info) == 0 || errno != ENOENT) continue;
        // Only entries the library actually changed are reported, so none is reported twice.
        if (library.markRemoved(entry.info.id, QStringLiteral("its file was deleted")))
            removed.push_back({entry, RemovedRecording::Why::DeletedByUser});
    }
    return removed;
}

}  // namespace soramado
