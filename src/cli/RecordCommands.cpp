#include "cli/Commands.h"

#include "catalogue/SeriesSearch.h"
#include "cli/CatalogueQueries.h"
#include "cli/CatalogueSession.h"
#include "cli/CliOutput.h"
#include "cli/EpisodeFiling.h"
#include "cli/RecordingRunner.h"
#include "cli/WatchPlan.h"
#include "common/AppError.h"
#include "common/TerminalText.h"
#include "library/Library.h"
#include "library/PrivateFiles.h"
#include "library/Subscriptions.h"
#include "library/WatchLock.h"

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
        hold.library = std::make_unique<Library>(Library::open(context.settings.libraryPath));
    } catch (const AppError& error) {
        failLibrary(error);
    }
    return hold;
}

ExitCode finalCode(const RunSummary& summary, bool feedFailed) {
    if (summary.stopped || summary.failed > 0) return ExitCode::RecordingFailure;
    return feedFailed ? ExitCode::FeedFailure : ExitCode::Done;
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
    QStringList keywords;
    try {
        keywords = Subscriptions(context.settings.subscriptionsPath).list();
    } catch (const AppError& error) {
        failLibrary(error);
    }
    for (const QString& keyword : keywords) {
        try {
            checkKeyword(keyword);
        } catch (const CliFailure& failure) {
            throw CliFailure(ExitCode::BadUsage, QStringLiteral("subscription %1: %2").arg(keyword, failure.message()));
        }
    }
    if (keywords.isEmpty()) {
        context.err << "soramado-cli: no subscriptions yet; add one with: soramado-cli subscribe REGEX\n";
        return ExitCode::Done;
    }

    const QString into = targetFolder(context, options.into);
    LibraryHold hold = holdLibrary(context, !options.dryRun);
    if (!options.dryRun) checkCanRecord(context.settings, into);

    CatalogueSession session(context.settings, *context.trafficLog);
    WatchPlan plan;
    try {
        plan = planWatch(session, *hold.library, keywords, !options.dryRun);
    } catch (const AppError& error) {
        failLibrary(error);
    }
    for (const QString& problem : plan.seriesErrors)
        context.err << "soramado-cli: " << withVisibleControls(problem).toStdString() << '\n';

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
        return plan.seriesErrors.isEmpty() ? ExitCode::Done : ExitCode::FeedFailure;
    }
    if (plan.wanted.empty() && !options.quiet) context.out << "nothing new to record\n";
    const RunSummary summary = recordAll(context, *hold.library, plan.wanted, into, RecordingRunner::Existing::Numbered,
                                         options.jobs, options.quiet);
    return finalCode(summary, !plan.seriesErrors.isEmpty());
}

ExitCode runRecord(CliContext& context, const QStringList& episodeIds, const std::optional<SeriesChoice>& series,
                   const RecordOptions& options) {
    const QString into = targetFolder(context, options.into);
    LibraryHold hold = holdLibrary(context, true);
    checkCanRecord(context.settings, into);

    CatalogueSession session(context.settings, *context.trafficLog);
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

    const RunSummary summary = recordAll(
        context, *hold.library, found, into,
        options.overwrite ? RecordingRunner::Existing::Replace : RecordingRunner::Existing::Numbered, 1, options.quiet);
    const ExitCode code = finalCode(summary, false);
    if (code == ExitCode::Done && !missing.empty()) return ExitCode::NothingFound;
    return code;
}

}  // namespace soramado::cli
