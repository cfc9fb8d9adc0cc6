#include "cli/CliApp.h"

#include "cli/ConfigCommands.h"
#include "cli/ExitCode.h"
#include "cli/HelpText.h"
#include "cli/LibraryCommands.h"
#include "cli/RecordCommands.h"
#include "cli/SearchCommands.h"
#include "common/AppError.h"
#include "common/TerminalText.h"
#include "feed/SilentTrafficLog.h"
#include "feed/StderrTrafficLog.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace soramado::cli {

namespace {

QString fromArg(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QStringList fromArgs(const std::vector<std::string>& texts) {
    QStringList list;
    for (const auto& text : texts) list.append(fromArg(text));
    return list;
}

// What the parser fills in; read by the command that was chosen.
struct Arguments {
    bool trace = false;
    bool json = false;
    bool quiet = false;
    bool failed = false;
    bool dryRun = false;
    bool overwrite = false;
    bool again = false;
    bool missed = false;
    int jobs = 2;
    std::string keyword;
    std::vector<std::string> series;
    std::vector<std::string> episodeIds;
    std::string into;
    std::string configKey;
    std::string configValue;
    std::map<SettingKey, std::string> settings;  // --api-base-url, --ca-file, --ffmpeg-folder
};

// The command whose help is asked for ("" for the whole program), or nothing when --help or
// -h is not among the arguments (before a "--").
std::optional<std::string> helpTopic(int argc, const char* const* argv) {
    std::string command;
    bool asked = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") asked = true;
        const auto& names = commandNames();
        if (command.empty() && std::find(names.begin(), names.end(), arg) != names.end()) command = arg;
    }
    if (!asked) return std::nullopt;
    return command;
}

}  // namespace

int runCli(int argc, const char* const* argv, CliContext& context) {
    Arguments a;
    CLI::App app("Finds, records and keeps track of catch-up radio episodes, unattended.", "soramado-cli");
    // Help is written by hand (HelpText.cpp), so that it reads as the manual page does.
    app.set_help_flag();
    app.set_version_flag("--version", std::string("soramado-cli " SORAMADO_VERSION));
    app.require_subcommand(1, 1);
    app.fallthrough();
    app.add_flag("--trace", a.trace, "Write the HTTP traffic log to standard error");
    app.add_option("--api-base-url", a.settings[SettingKey::ApiBaseUrl], "The radio web API, https://HOST[:PORT]");
    app.add_option("--ca-file", a.settings[SettingKey::CaFile], "A PEM file of extra trusted root certificates");
    app.add_option("--ffmpeg-folder", a.settings[SettingKey::FfmpegFolder], "Where ffmpeg and ffprobe are");

    auto* search = app.add_subcommand("search", "List the series whose title matches REGEX (the window's search)");
    search->add_option("REGEX", a.keyword, "Keyword, a regular expression (case-sensitive, unanchored)")->required();
    search->add_flag("--json", a.json, "One JSON array of {title, site_id, corner_site_id}");

    auto* episodes =
        app.add_subcommand("episodes", "List the episodes of every series matching REGEX, or of one series");
    auto* episodesKeyword = episodes->add_option("REGEX", a.keyword, "Keyword, as for search");
    auto* episodesSeries = episodes->add_option("--series", a.series, "The series with these ids")
                               ->expected(2)
                               ->type_name("SITE_ID CORNER_ID");
    episodesKeyword->excludes(episodesSeries);
    episodes->add_flag("--json", a.json, "One JSON array of episodes with named fields");

    auto* record = app.add_subcommand("record", "Record episodes by id (as episodes lists them) with ffmpeg");
    record->add_option("EPISODE_ID", a.episodeIds, "aa_contents_id, or the stream URL of an episode without one")
        ->required();
    auto* recordSeries = record->add_option("--series", a.series, "Look for the ids in this series only")
                             ->expected(2)
                             ->type_name("SITE_ID CORNER_ID");
    record->add_option("--into", a.into, "Target folder (default: the music folder's soramado folder)");
    record->add_flag("--overwrite", a.overwrite, "Replace a file of the same name (default: a numbered name)");
    record->add_flag("--quiet", a.quiet, "Write nothing to standard output");
    record->add_flag("--again", a.again, "Record an episode already recorded once more (under a numbered name)");

    auto* subscribe = app.add_subcommand("subscribe", "Follow the series matching REGEX (kept in subscriptions.txt)");
    subscribe->add_option("REGEX", a.keyword, "Keyword, as for search")->required();
    auto* unsubscribe = app.add_subcommand("unsubscribe", "Stop following REGEX");
    unsubscribe->add_option("REGEX", a.keyword, "The keyword exactly as subscribed")->required();
    auto* subscriptions = app.add_subcommand("subscriptions", "List the keywords followed");
    subscriptions->add_flag("--json", a.json, "One JSON array of keywords");

    auto* watch =
        app.add_subcommand("watch", "One run: record every episode of the followed series that is not recorded yet");
    auto* watchJobs = watch->add_option("--jobs", a.jobs, "Recordings at a time")->check(CLI::Range(1, 16));
    watch->add_option("--into", a.into, "Target folder (default: the music folder's soramado folder)");
    auto* watchDryRun = watch->add_flag("--dry-run", a.dryRun, "Print what would be recorded, record nothing");
    watch->add_flag("--json", a.json, "With --dry-run: one JSON array of those episodes")->needs(watchDryRun);
    watch->add_flag("--quiet", a.quiet, "Write nothing to standard output");

    auto* history = app.add_subcommand("history", "What was recorded, what failed and why, what is pending");
    history->add_flag("--json", a.json, "One JSON array of episodes with named fields");
    auto* historyFailed = history->add_flag("--failed", a.failed, "Only the failed ones");
    history->add_flag("--missed", a.missed, "Only those that left the catalogue unrecorded, with every reason")
        ->excludes(historyFailed);

    auto* retry = app.add_subcommand("retry", "Make failed, missed or skipped episodes due at the next watch run");
    retry->add_option("EPISODE_ID", a.episodeIds, "The id as history --json shows it")->required();

    auto* skip = app.add_subcommand("skip", "Never record these episodes in watch runs");
    skip->add_option("EPISODE_ID", a.episodeIds, "The id as history --json shows it")->required();

    auto* config = app.add_subcommand("config", "Show the settings in force and where each comes from");
    auto* configSet = config->add_subcommand("set", "Write one setting into the settings file");
    configSet->add_option("KEY", a.configKey, "api-base-url, ca-file, music-folder, jobs or ffmpeg-folder")->required();
    configSet->add_option("VALUE", a.configValue, "The value; empty to remove it")->required();

    CLI::App* subcommands[] = {search, episodes, record, subscribe, unsubscribe, subscriptions,
                               watch,  history,  retry,  skip,      config};

    // --help is answered before anything is checked, with the defaults in force where the
    // settings can be read.
    if (const std::optional<std::string> topic = helpTopic(argc, argv)) {
        AppSettings shown = context.settings;
        if (context.loadSettings) {
            try {
                shown = context.loadSettings({});
            } catch (const AppError&) {
                // The help stays useful with a broken settings file; the command would say why.
            }
        }
        context.out << helpText(*topic, shown);
        return toInt(ExitCode::Done);
    }

    // CLI11 would only say that a command is required.
    const auto named = [&](const CLI::App* sub) { return sub->get_name() == argv[1]; };
    if (argc > 1 && argv[1][0] != '-' && std::none_of(std::begin(subcommands), std::end(subcommands), named)) {
        context.err << "soramado-cli: unknown command " << argv[1] << "\nRun with --help for more information.\n";
        return toInt(ExitCode::BadUsage);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, context.out, context.err);
    } catch (const CLI::ParseError& e) {
        context.err << "soramado-cli: " << e.what() << "\nRun soramado-cli --help for more information.\n";
        return toInt(ExitCode::BadUsage);
    }

    CliContext run = context;
    if (context.loadSettings) {
        std::map<SettingKey, QString> options;
        for (const auto& [key, value] : a.settings) options[key] = fromArg(value);
        try {
            run.settings = context.loadSettings(options);
        } catch (const AppError& error) {
            // Nothing runs on settings that were read only in part.
            context.err << "soramado-cli: " << withVisibleControls(error.message()).toStdString() << '\n';
            return toInt(ExitCode::BadUsage);
        }
    }
    SilentTrafficLog silent;
    StderrTrafficLog toStderr;
    if (!run.trafficLog) run.trafficLog = a.trace ? static_cast<TrafficLog*>(&toStderr) : &silent;
    try {
        ExitCode code = ExitCode::Done;
        if (search->parsed()) {
            code = runSearch(run, fromArg(a.keyword), a.json);
        } else if (episodes->parsed()) {
            if (!episodesKeyword->count() && !episodesSeries->count())
                throw CliFailure(ExitCode::BadUsage,
                                 QStringLiteral("episodes needs REGEX or --series SITE_ID CORNER_ID"));
            std::optional<QString> keyword;
            std::optional<SeriesChoice> series;
            if (episodesSeries->count()) series = SeriesChoice{fromArg(a.series[0]), fromArg(a.series[1])};
            else keyword = fromArg(a.keyword);
            code = runEpisodes(run, keyword, series, a.json);
        } else if (record->parsed()) {
            std::optional<SeriesChoice> series;
            if (recordSeries->count()) series = SeriesChoice{fromArg(a.series[0]), fromArg(a.series[1])};
            code = runRecord(run, fromArgs(a.episodeIds), series, {fromArg(a.into), a.overwrite, a.quiet, a.again});
        } else if (subscribe->parsed()) {
            code = runSubscribe(run, fromArg(a.keyword));
        } else if (unsubscribe->parsed()) {
            code = runUnsubscribe(run, fromArg(a.keyword));
        } else if (subscriptions->parsed()) {
            code = runSubscriptions(run, a.json);
        } else if (watch->parsed()) {
            const int jobs = watchJobs->count() ? a.jobs : run.settings.jobs;
            code = runWatch(run, {jobs, fromArg(a.into), a.dryRun, a.quiet, a.json});
        } else if (history->parsed()) {
            code = runHistory(run, a.json,
                              a.missed   ? HistoryFilter::Missed
                              : a.failed ? HistoryFilter::Failed
                                         : HistoryFilter::All);
        } else if (retry->parsed()) {
            code = runRetry(run, fromArgs(a.episodeIds));
        } else if (skip->parsed()) {
            code = runSkip(run, fromArgs(a.episodeIds));
        } else if (configSet->parsed()) {
            code = runConfigSet(run, fromArg(a.configKey), fromArg(a.configValue));
        } else if (config->parsed()) {
            code = runConfig(run);
        }
        return toInt(code);
    } catch (const CliFailure& failure) {
        // Messages quote titles, keywords and server words: nothing in them may drive the terminal.
        context.err << "soramado-cli: " << withVisibleControls(failure.message()).toStdString() << '\n';
        return toInt(failure.code());
    }
}

}  // namespace soramado::cli
