/*
 * Writes the podcast feeds of the recordings and reports on them. Without feed-base-url it stops
 * before the library is touched and says how to set the address. Otherwise it opens the library,
 * hands it to publishFeeds with the base address, music folder and subscriptions file, then prints
 * one line per feed. Removed feeds are only reported. Any problem is printed and turns the exit
 * code into RecordingFailure.
 */
#include "cli/FeedsCommand.h"

#include "cli/CliOutput.h"
#include "cli/LibraryCommands.h"
#include "common/AppError.h"
#include "library/Library.h"
#include "podcast/PublishFeeds.h"

namespace soramado::cli {

ExitCode runFeeds(CliContext& context) {
    const AppSettings& settings = context.settings;
    // Checked first, so a missing address never opens the library.
    if (settings.feedBaseUrl.isEmpty()) {
        context.err << QStringLiteral(
                           "soramado-cli: no feed was written: feed-base-url is not set. Let a web server serve the "
                           "music folder %1, then give its address, for example:\n"
                           "  soramado-cli config set feed-base-url https://nas.local/radio/\n")
                           .arg(flat(settings.musicDir))
                           .toStdString();
        return ExitCode::BadUsage;
    }
    PublishReport report;
    // Opening and publishing share one try, so an AppError from either ends the command through
    // failLibrary, which does not return.
    try {
        LibraryOptions options;
        options.readOnlyWhenUnwritable = true;
        Library library = Library::open(settings.libraryPath, options);
        report = publishFeeds(library, {settings.feedBaseUrl, settings.musicDir, settings.subscriptionsPath});
    } catch (const AppError& error) {
        failLibrary(error);
    }
    for (const PublishedFeed& feed : report.feeds)
        printLine(context.out, {feed.url, feed.title,
                                QStringLiteral("%1 episode%2").arg(feed.episodes).arg(feed.episodes == 1 ? "" : "s")});
    for (const QString& url : report.removed)
        context.err << "soramado-cli: removed the feed of a series no longer followed: " << flat(url).toStdString()
                    << '\n';
    for (const QString& problem : report.problems)
        context.err << "soramado-cli: " << flat(problem).toStdString() << '\n';
    // Problems decide the code, but feeds written before a problem stay written.
    return report.problems.isEmpty() ? ExitCode::Done : ExitCode::RecordingFailure;
}

}  // namespace soramado::cli
