#include "cli/RecordCommands.h"

#include "catalogue/SeriesSearch.h"
#include "cli/CatalogueQueries.h"
#include "cli/CliOutput.h"
#include "cli/LibraryCommands.h"
#include "cli/RecordedFiles.h"
#include "cli/RecordingRunner.h"
#include "cli/WatchPlan.h"
#include "common/AppError.h"
#include "common/PrivateFiles.h"
#include "common/TerminalText.h"
#include "desktop/DbusNotifier.h"
#include "library/Library.h"
#include "library/Subscriptions.h"
#include "library/WatchLock.h"
#include "playback/RecordingFolder.h"
#include "session/EpisodeFiling.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <set>

namespace soramado::cli {

namespace {

ProgressBoard::Mode boardMode(const CliContext& context, bool quiet) {
    if (quiet) return ProgressBoard::Mode::Quiet;
    return context.outIsTerminal ? ProgressBoard::Mode::Terminal : ProgressBoard::Mode::Plain;
}

QString targetFolder(const CliContext& context, const QString& into) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(into.isEmpty() ? context.settings.musicDir : into));
}

LibraryOptions libraryOptions(const CliContext& context) {
    LibraryOptions options;
    if (context.settings.fixedNow.isValid()) options.clock = [now = context.settings.fixedNow] { return now; };
    return options;
}

// The library, and the lock that keeps a second run from recording the same episodes.
struct LibraryHold {
    std::unique_ptr<Library> library;
    std::unique_ptr<WatchLock> lock;
};

LibraryHold holdLibrary(CliContext& context, bool lock) {
    LibraryHold hold;
    try {
        // The lock comes first: a second run then opens the library only once the first is done
        // with it, and never meets a library that the first is still creating or migrating.
        if (lock) {
            const QString libraryPath = QFileInfo(context.settings.libraryPath).absoluteFilePath();
            makePrivateFolder(QFileInfo(libraryPath).absolutePath());
            hold.lock = std::make_unique<WatchLock>(WatchLock::besideLibrary(libraryPath));
            if (!hold.lock->tryAcquire()) {
                context.err << "soramado-cli: " << hold.lock->busyMessage().toStdString()
                            << " Waiting for it to end.\n";
                if (!hold.lock->acquireWithin(context.settings.lockWait))
                    throw CliFailure(ExitCode::LockBusy, hold.lock->busyMessage());
            }
        }
        hold.library = std::make_unique<Library>(Library::open(context.settings.libraryPath, libraryOptions(context)));
    } catch (const AppError& error) {
        failLibrary(error);
    }
    return hold;
}

// What a run that did all it could says to its caller: the worst of what went wrong.
struct RunProblems {
    bool recordingFailed = false;  // a recording failed or was stopped, or an episode was missed
    bool feedFailed = false;       // a series' episode list could not be read
    bool badSubscription = false;  // a subscription line was passed over
};

ExitCode finalCode(const RunSummary& summary, RunProblems problems) {
    if (summary.stopped || summary.failed > 0 || summary.unnoted > 0 || problems.recordingFailed)
        return ExitCode::RecordingFailure;
    if (problems.feedFailed) return ExitCode::FeedFailure;
    return problems.badSubscription ? ExitCode::BadUsage : ExitCode::Done;
}

// The keywords of the subscriptions file that compile; each line that does not is named.
QStringList usableKeywords(CliContext& context, bool& badLine) {
    std::vector<Subscriptions::Line> lines;
    try {
        lines = Subscriptions(context.settings.subscriptionsPath).numberedList();
    } catch (const AppError& error) {
        failLibrary(error);
    }
    QStringList keywords;
    for (const Subscriptions::Line& line : lines) {
        try {
            checkKeyword(line.keyword);
            keywords << line.keyword;
        } catch (const CliFailure& failure) {
            badLine = true;
            context.err << QStringLiteral("soramado-cli: %1, line %2: %3; this subscription is passed over\n")
                               .arg(context.settings.subscriptionsPath)
                               .arg(line.number)
                               .arg(failure.message())
                               .toStdString();
        }
    }
    return keywords;
}

// What runs that died left: their temporary files and folders under the target folder go, and
// their rows are due again without a try spent. Only a run holding the watch lock may do it.
void cleanUpAfterDeadRuns(CliContext& context, Library& library, const QString& into) {
    const QStringList removed = removeAbandonedRecordings(into);
    if (!removed.isEmpty())
        context.err << "soramado-cli: removed what an ended run left: "
                    << removed.join(QStringLiteral(", ")).toStdString() << '\n';
    try {
        library.releaseAbandoned();
    } catch (const AppError& error) {
        failLibrary(error);
    }
}

// "series / title (tried 3 times: reason; reason)"
QString missedLine(Library& library, const EpisodeEntry& entry) {
    QStringList reasons;
    for (const FailedTry& failed : library.failedTries(entry.info.id)) reasons << failed.reason;
    QString line = entry.info.seriesTitle + QStringLiteral(" / ") + entry.info.episodeTitle;
    if (reasons.isEmpty()) return line + QStringLiteral(" (never tried)");
    return line + QStringLiteral(" (tried %1 times: %2)").arg(reasons.size()).arg(reasons.join(QStringLiteral("; ")));
}

RunSummary recordAll(CliContext& context, Library& library, const std::vector<CatalogueEpisode>& episodes,
                     const QString& into, RecordingRunner::Existing existing, int jobs, bool quiet) {
    ProgressBoard board(
        context.out, boardMode(context, quiet), std::chrono::seconds{10},
        [] { return std::chrono::steady_clock::now(); }, context.terminalColumns);
    RecordingRunner runner(context, library, board, jobs);
    RunSummary summary;
    try {
        summary = runner.run(episodes, into, existing);
    } catch (const AppError& error) {
        failLibrary(error);
    }
    if (summary.stopped)
        context.err << "soramado-cli: stopped; the unfinished recordings were removed and are tried again next run\n";
    return summary;
}

}  // namespace

ExitCode runWatch(CliContext& context, const WatchOptions& options) {
    RunProblems problems;
    const QStringList keywords = usableKeywords(context, problems.badSubscription);
    if (keywords.isEmpty()) {
        if (problems.badSubscription) return ExitCode::BadUsage;
        context.err << "soramado-cli: no subscriptions yet; add one with: soramado-cli subscribe REGEX\n";
        return ExitCode::Done;
    }

    const QString into = targetFolder(context, options.into);
    LibraryHold hold = holdLibrary(context, !options.dryRun);
    if (!options.dryRun) {
        checkCanRecord(context.settings, into);
        cleanUpAfterDeadRuns(context, *hold.library, into);
    }

    CatalogueSession session = catalogueSession(context.settings, *context.trafficLog);
    WatchPlan plan;
    try {
        const auto onDisk = recordingsOnDisk(into, context.settings.ffprobePath, *hold.library, !options.dryRun);
        plan = planWatch(session, *hold.library, keywords, !options.dryRun, onDisk);
    } catch (const AppError& error) {
        failLibrary(error);
    }
    for (const QString& problem : plan.seriesErrors)
        context.err << "soramado-cli: " << withVisibleControls(problem).toStdString() << '\n';
    problems.feedFailed = !plan.seriesErrors.isEmpty();

    if (options.dryRun) {
        QJsonArray wanted = episodesJson(plan.wanted);
        for (std::size_t i = 0; i < plan.wanted.size(); ++i) {
            const EpisodeTarget target = episodeTarget(into, plan.wanted[i]);
            const QString file = QDir(target.directory).filePath(target.fileName);
            if (!options.json) context.out << "would record: " << file.toStdString() << '\n';
            QJsonObject entry = wanted[static_cast<qsizetype>(i)].toObject();
            entry.insert(QStringLiteral("file"), file);
            wanted[static_cast<qsizetype>(i)] = entry;
        }
        if (options.json) printJson(context.out, wanted);
        return finalCode({}, problems);
    }
    QStringList missed;
    for (const EpisodeEntry& entry : plan.missed) {
        context.err << "soramado-cli: missed, it left the catalogue unrecorded: "
                    << flat(missedLine(*hold.library, entry)).toStdString() << '\n';
        missed << entry.info.seriesTitle + QStringLiteral(" / ") + entry.info.episodeTitle;
    }
    // The process may end right after: the desktop is told before the run goes on.
    DbusNotifier(context.settings.sessionBus, nullptr, DbusNotifier::Delivery::Waited).episodesMissed(missed);
    problems.recordingFailed = !plan.missed.empty();
    if (plan.wanted.empty() && !options.quiet) context.out << "nothing new to record\n";
    const RunSummary summary = recordAll(context, *hold.library, plan.wanted, into, RecordingRunner::Existing::Numbered,
                                         options.jobs, options.quiet);
    return finalCode(summary, problems);
}

ExitCode runRecord(CliContext& context, const QStringList& episodeIds, const std::optional<SeriesChoice>& series,
                   const RecordOptions& options) {
    const QString into = targetFolder(context, options.into);
    LibraryHold hold = holdLibrary(context, true);
    checkCanRecord(context.settings, into);
    cleanUpAfterDeadRuns(context, *hold.library, into);

    CatalogueSession session = catalogueSession(context.settings, *context.trafficLog);
    std::vector<SeriesRow> candidates;
    if (series) candidates.push_back(seriesWithIds(session, series->siteId, series->cornerSiteId));
    else candidates = findSeries(session, QStringLiteral("(?s)."));

    // The ids are looked for series by series, in feed order, until every one is found.
    std::set<QString> missing(episodeIds.begin(), episodeIds.end());
    std::vector<CatalogueEpisode> found;
    for (const SeriesRow& row : candidates) {
        if (missing.empty()) break;
        for (CatalogueEpisode& episode : episodesOf(session, row)) {
            if (missing.erase(episode.info.id)) found.push_back(std::move(episode));
        }
    }
    for (const QString& id : missing)
        context.err << "soramado-cli: no episode with the id " << withVisibleControls(id).toStdString() << '\n';
    if (found.empty()) return ExitCode::NothingFound;

    // An episode already recorded is not recorded again unless asked: its file is named.
    if (!options.again && !options.overwrite) {
        std::map<QString, FoundRecording> onDisk;
        try {
            onDisk = recordingsOnDisk(into, context.settings.ffprobePath, *hold.library);
        } catch (const AppError& error) {
            failLibrary(error);
        }
        std::erase_if(found, [&](const CatalogueEpisode& episode) {
            QString file;
            if (const auto disk = onDisk.find(episode.info.id); disk != onDisk.end()) file = disk->second.file;
            else if (const auto entry = hold.library->entry(episode.info.id);
                     entry && entry->state == EpisodeState::Recorded && QFileInfo(entry->file).isFile())
                file = entry->file;
            if (file.isEmpty()) return false;
            if (!options.quiet) context.out << "already recorded: " << flat(file).toStdString() << '\n';
            return true;
        });
    }
    const RunSummary summary = recordAll(
        context, *hold.library, found, into,
        options.overwrite ? RecordingRunner::Existing::Replace : RecordingRunner::Existing::Numbered, 1, options.quiet);
    const ExitCode code = finalCode(summary, {});
    if (code == ExitCode::Done && !missing.empty()) return ExitCode::NothingFound;
    return code;
}

}  // namespace soramado::cli
