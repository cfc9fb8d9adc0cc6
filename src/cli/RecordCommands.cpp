#include "cli/RecordCommands.h"

#include "cli/CatalogueQueries.h"
#include "cli/CliOutput.h"
#include "cli/LibraryCommands.h"
#include "cli/RunOutput.h"
#include "common/AppError.h"
#include "recorder/Recorder.h"
#include "recorder/RecorderError.h"
#include "session/EpisodeFiling.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

namespace soramado::cli {

namespace {

QString targetFolder(const CliContext& context, const QString& into) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(into.isEmpty() ? context.settings.musicDir : into));
}

RecorderSetup recorderSetup(const CliContext& context) {
    RecorderSetup setup;
    setup.tools = {context.settings.ffmpegPath, context.settings.ffprobePath};
    setup.libraryPath = context.settings.libraryPath;
    setup.subscriptionsPath = context.settings.subscriptionsPath;
    if (context.fixedNow.isValid()) setup.library.clock = [now = context.fixedNow] { return now; };
    setup.lockWait = context.lockWait;
    setup.feedBaseUrl = context.settings.feedBaseUrl;
    setup.musicFolder = context.settings.musicDir;
    setup.alerts.staleAfter = std::chrono::hours{context.settings.staleAfterHours};
    setup.keepAwake = context.keepAwake;
    setup.disk.minFreeBytes = context.settings.minFreeBytes;
    setup.keeping = {context.settings.keep, context.settings.keepDays};
    return setup;
}

// Runs `run` and ends the command as the command line says a run's failure: by its kind, and
// a library or subscriptions file that cannot be used as failLibrary does. `keyword` names the
// walk a catalogue failure happened in (null: the subscriptions).
template <typename Run>
RunReport reported(const CliContext& context, const QString& keyword, Run run) {
    try {
        return run();
    } catch (const RecorderError& error) {
        switch (error.kind()) {
        case RecorderErrorKind::CatalogueUnreadable: throw catalogueFailure(error, keyword, context.settings);
        case RecorderErrorKind::LockBusy: throw CliFailure(ExitCode::LockBusy, error.message());
        case RecorderErrorKind::NoFfmpeg:
            throw CliFailure(ExitCode::RecordingFailure,
                             context.settings.ffmpegProblem.isEmpty()
                                 ? QStringLiteral("ffmpeg was not found: install it (apt install ffmpeg) or name its "
                                                  "folder with soramado-cli config set ffmpeg-folder DIR")
                                 : context.settings.ffmpegProblem);
        case RecorderErrorKind::TargetUnusable: throw CliFailure(ExitCode::RecordingFailure, error.message());
        }
        throw;
    } catch (const AppError& error) {
        failLibrary(error);
    }
}

// What a run that did all it could says to its caller: the worst of what went wrong. A
// recording that failed or was stopped, an episode missed, held back or left for want of space,
// is a recording failure; a series
// whose episodes could not be read a feed failure; a subscription line passed over bad usage.
// Feeds that could not be written are said, and leave the code as the recordings made it.
ExitCode finalCode(const RunReport& report, const CliContext& context) {
    for (const QString& problem : report.feedProblems)
        context.err << "soramado-cli: " << flat(problem).toStdString() << '\n';
    const RecordingTally& tally = report.recordings;
    if (tally.stopped)
        context.err << "soramado-cli: stopped; the unfinished recordings were removed and are tried again next run\n";
    if (tally.stopped || tally.failed > 0 || tally.unnoted > 0 || !report.missed.empty() || report.heldBack > 0 ||
        tally.heldForSpace > 0)
        return ExitCode::RecordingFailure;
    if (!report.seriesFailures.empty()) return ExitCode::FeedFailure;
    return report.badSubscriptions.empty() ? ExitCode::Done : ExitCode::BadUsage;
}

void printWouldRecord(CliContext& context, const RunReport& report, const QString& into, bool json) {
    QJsonArray wanted = episodesJson(report.wanted);
    for (std::size_t i = 0; i < report.wanted.size(); ++i) {
        const EpisodeTarget target = episodeTarget(into, report.wanted[i]);
        const QString file = QDir(target.directory).filePath(target.fileName);
        if (!json) context.out << "would record: " << file.toStdString() << '\n';
        QJsonObject entry = wanted[static_cast<qsizetype>(i)].toObject();
        entry.insert(QStringLiteral("file"), file);
        wanted[static_cast<qsizetype>(i)] = entry;
    }
    if (json) printJson(context.out, wanted);
}

}  // namespace

ExitCode runWatch(CliContext& context, const WatchOptions& options) {
    const QString into = targetFolder(context, options.into);
    RunOutput output(context, options.quiet);
    CatalogueSession session = catalogueSession(context.settings, *context.trafficLog, context.stop);
    const RunReport report = reported(context, QString(), [&] {
        return Recorder(recorderSetup(context), session, output, context.stop)
            .watch({into, options.jobs, options.dryRun});
    });
    if (report.keywords == 0) {
        if (!report.badSubscriptions.empty()) return ExitCode::BadUsage;
        context.err << "soramado-cli: no subscriptions yet; add one with: soramado-cli subscribe REGEX\n";
        return ExitCode::Done;
    }
    if (options.dryRun) {
        printWouldRecord(context, report, into, options.json);
        return finalCode(report, context);
    }
    if (report.wanted.empty() && !options.quiet) context.out << "nothing new to record\n";
    const ExitCode code = finalCode(report, context);
    return code == ExitCode::Done && !report.alerts.empty() ? ExitCode::Alerted : code;
}

ExitCode runRecord(CliContext& context, const QStringList& episodeIds, const std::optional<SeriesChoice>& series,
                   const RecordOptions& options) {
    RecordRequest request;
    request.episodeIds = episodeIds;
    if (series) request.series = SeriesKey{series->siteId, series->cornerSiteId};
    request.into = targetFolder(context, options.into);
    request.existing = options.overwrite ? RecordingRequest::Existing::Replace : RecordingRequest::Existing::Numbered;
    // A file replaced is a recording made again.
    request.again = options.again || options.overwrite;
    RunOutput output(context, options.quiet, QStringLiteral("; --again records it all the same"));
    CatalogueSession session = catalogueSession(context.settings, *context.trafficLog, context.stop);
    const RunReport report = reported(context, QStringLiteral("(?s)."), [&] {
        return Recorder(recorderSetup(context), session, output, context.stop).record(request);
    });
    if (!report.recordings.stopped && report.wanted.empty() && report.alreadyRecorded == 0 && report.heldBack == 0)
        return ExitCode::NothingFound;
    const ExitCode code = finalCode(report, context);
    if (code == ExitCode::Done && !report.notFound.isEmpty()) return ExitCode::NothingFound;
    return code;
}

}  // namespace soramado::cli
