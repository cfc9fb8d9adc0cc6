// soramado-cli's commands, each declared once: its words, options and help here, its work in
// the run function (the command's own file). CONTRIBUTING.md says how to add one.
#include "cli/CommandDeclaration.h"
#include "cli/ConfigCommands.h"
#include "cli/FeedsCommand.h"
#include "cli/LibraryCommands.h"
#include "cli/RecordCommands.h"
#include "cli/SearchCommands.h"
#include "cli/StatusCommand.h"

#include <QString>

namespace soramado::cli {

namespace {

// Decodes the argument bytes as UTF-8 with an explicit length, so ParsedCommand hands Qt text
// built from exactly what the parser stored.
QString text(const std::string& value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

// Sets only the name, the value word and the help. The short name, excludes, needs, range,
// completion and words keep their defaults until a caller changes them on the returned copy.
OptionDeclaration option(std::string name, std::string value, std::string help) {
    OptionDeclaration o;
    o.name = std::move(name);
    o.value = std::move(value);
    o.help = std::move(help);
    return o;
}

// The result is required and not repeated by default; callers clear required or set repeated
// afterwards.
ArgumentDeclaration argument(std::string name, std::string help) {
    ArgumentDeclaration a;
    a.name = std::move(name);
    a.help = std::move(help);
    return a;
}

// Fills only the five text fields; arguments, options, examples, run and subcommands are assigned
// by each command's builder.
CommandDeclaration command(std::string name, std::string synopsis, std::string summary, std::string usage,
                           std::string description) {
    CommandDeclaration c;
    c.name = std::move(name);
    c.synopsis = std::move(synopsis);
    c.summary = std::move(summary);
    c.usage = std::move(usage);
    c.description = std::move(description);
    return c;
}

// --series carries two words, the site id and the corner id. So `--series SITE1 01` gives
// {"SITE1", "01"}. QStringList::value gives an empty QString for a missing position rather than
// failing. No --series gives nullopt, meaning no single series is chosen.
std::optional<SeriesChoice> seriesOf(const ParsedCommand& p) {
    if (!p.has("--series")) return std::nullopt;
    const QStringList ids = p.values("--series");
    return SeriesChoice{ids.value(0), ids.value(1)};
}

// --json is a flag (empty value word); only its help line differs from command to command.
OptionDeclaration json(std::string help) { return option("--json", "", std::move(help)); }

// {music-folder} in the help is replaced by the folder in force, and the shell completes the value
// as a folder.
OptionDeclaration into() {
    OptionDeclaration o = option("--into", "DIR", "target folder (now {music-folder})");
    o.completion = Completion::Folder;
    return o;
}

OptionDeclaration quiet() { return option("--quiet", "", "write nothing to standard output"); }

// The argument's name "REGEX" is also the key each run function reads it back by, through
// value("REGEX").
ArgumentDeclaration keyword(std::string help) { return argument("REGEX", std::move(help)); }

// Repeated and left required, so a command using it needs at least one id; run functions read
// every id with values("EPISODE_ID").
ArgumentDeclaration episodeIds(std::string help) {
    ArgumentDeclaration a = argument("EPISODE_ID", std::move(help));
    a.repeated = true;
    return a;
}

// Takes the keys from settingNames() in its order, so completion for config set KEY follows that
// list rather than the help text written by hand.
std::vector<std::string> settingKeys() {
    std::vector<std::string> keys;
    for (const SettingName& name : settingNames()) keys.emplace_back(name.name);
    return keys;
}

CommandDeclaration search() {
    CommandDeclaration c =
        command("search", "REGEX", "list the series whose title matches REGEX", "search REGEX [--json]",
                "Lists the series whose title matches REGEX, as the window's search does: title, site id,\n"
                "corner site id, tab-separated. REGEX is a Perl-compatible regular expression, matched\n"
                "anywhere in the title, case-sensitive. No match: a message on standard error, exit 1.\n");
    c.arguments = {keyword("Keyword, a regular expression (case-sensitive, unanchored)")};
    c.options = {json("one JSON array of {title, site_id, corner_site_id}")};
    c.examples = {"soramado-cli search Jazz", "soramado-cli search '^朝|Morning' --json"};
    // REGEX is a required argument here, so value("REGEX") is the keyword given; --json becomes a
    // plain bool.
    c.run = [](CliContext& context, const ParsedCommand& p) {
        return runSearch(context, p.value("REGEX"), p.has("--json"));
    };
    return c;
}

CommandDeclaration episodes() {
    CommandDeclaration c =
        command("episodes", "REGEX", "list the episodes of the matching series (or --series)",
                "episodes (REGEX | --series SITE_ID CORNER_ID) [--json]",
                "Lists the episodes of every series matching REGEX, or of one series: series title,\n"
                "episode title, air date, duration (h:mm:ss, - when unknown), episode id, stream URL.\n");
    ArgumentDeclaration regex = keyword("Keyword, as for search");
    // REGEX is made optional and exclusive with --series, so the parser refuses both together.
    // Nothing declares that one of the two is needed, hence the check in the run function.
    regex.required = false;
    regex.excludes = "--series";
    c.arguments = {regex};
    c.options = {option("--series", "SITE_ID CORNER_ID", "the series with these ids (instead of REGEX)"),
                 json("one JSON array of episodes with named fields")};
    c.examples = {"soramado-cli episodes 英会話", "soramado-cli episodes --series SITE1 01 --json"};
    c.run = [](CliContext& context, const ParsedCommand& p) {
        // With neither REGEX nor --series the command ends with the bad-usage code before any
        // query is made.
        if (!p.has("REGEX") && !p.has("--series"))
            throw CliFailure(ExitCode::BadUsage, QStringLiteral("episodes needs REGEX or --series SITE_ID CORNER_ID"));
        const std::optional<SeriesChoice> series = seriesOf(p);
        // The keyword is passed only when no series was chosen: `episodes Jazz` gives (Jazz,
        // nullopt), while `episodes --series SITE1 01` gives (nullopt, {SITE1, 01}).
        return runEpisodes(context, series ? std::nullopt : std::optional<QString>(p.value("REGEX")), series,
                           p.has("--json"));
    };
    return c;
}

CommandDeclaration record() {
    CommandDeclaration c =
        command("record", "EPISODE_ID...", "record episodes by the id episodes lists",
                "record EPISODE_ID... [--into DIR] [--again | --overwrite]\n"
                "                           [--series SITE_ID CORNER_ID] [--quiet]",
                "Records episodes by the id episodes lists (aa_contents_id, or the stream URL) into\n"
                "DIR/<series>/<episode title> (<YYYY-MM-DD>).m4a with ffmpeg, one after the other.\n"
                "An episode already recorded is not recorded again: its file is named, exit 0.\n");
    c.arguments = {episodeIds("aa_contents_id, or the stream URL of an episode without one")};
    c.options = {into(), option("--again", "", "record an episode already recorded again, numbered"),
                 option("--overwrite", "", "replace a file of the same name (default: a numbered name)"),
                 option("--series", "SITE_ID CORNER_ID", "look for the ids in this series only"), quiet()};
    c.examples = {"soramado-cli record '[radio]vod;...;2026-12-14T06:00:00+09:00_...'",
                  "soramado-cli record ID1 ID2 --into ~/Radio --overwrite"};
    c.run = [](CliContext& context, const ParsedCommand& p) {
        // The braces fill runRecord's options by position: target folder (empty when --into is
        // absent), overwrite, quiet, again. Reordering them silently swaps flags.
        return runRecord(context, p.values("EPISODE_ID"), seriesOf(p),
                         {p.value("--into"), p.has("--overwrite"), p.has("--quiet"), p.has("--again")});
    };
    return c;
}

// --keep and --keep-days: a number from 1 to `most`, or "all" (0).
std::optional<int> keepingValue(const ParsedCommand& p, const char* name, int most) {
    // An absent option gives nullopt, so the subscription falls back to the settings keep and
    // keep-days.
    if (!p.has(name)) return std::nullopt;
    const QString text = p.value(name);
    // "all" is matched exactly and maps to 0. 0 lies outside the accepted 1 to `most`, so it
    // cannot be confused with a real limit.
    if (text == QLatin1String("all")) return 0;
    bool ok = false;
    const int value = text.toInt(&ok);
    // For --keep (most 100000): "3" gives 3, while "0", "abc" or "100001" throw with "--keep takes
    // a number from 1 to 100000, or all; not "0"".
    if (!ok || value < 1 || value > most)
        throw CliFailure(
            ExitCode::BadUsage,
            QStringLiteral("%1 takes a number from 1 to %2, or all; not \"%3\"").arg(name).arg(most).arg(text));
    return value;
}

CommandDeclaration subscribe() {
    CommandDeclaration c = command(
        "subscribe", "REGEX", "follow the series matching REGEX", "subscribe REGEX [--keep N|all] [--keep-days D|all]",
        "Follows the series matching REGEX: watch records their new episodes. The keywords are\n"
        "kept one per line in $XDG_CONFIG_HOME/soramado/subscriptions.txt, the keys.txt format.\n"
        "With --keep or --keep-days (also for a keyword followed already), each series it matches\n"
        "keeps only its newest N recordings, or those broadcast in the last D days (both: either\n"
        "limit deletes); after its recordings a watch run deletes the older ones it recorded itself\n"
        "and never records them again. Without them the settings keep and keep-days hold (now\n"
        "{keep}); all keeps everything.\n");
    c.arguments = {keyword("Keyword, as for search")};
    c.options = {option("--keep", "N", "keep the newest N recordings of each series it matches (all: every one)"),
                 option("--keep-days", "D", "keep the recordings broadcast in the last D days (all: every one)")};
    c.examples = {"soramado-cli subscribe 'Jazz|ジャズ'", "soramado-cli subscribe '^ラジオ英会話$' --keep 3"};
    c.run = [](CliContext& context, const ParsedCommand& p) {
        // The upper limits are 100000 recordings and 36500 days (100 × 365). The braces pass the
        // keep limit first, then the keep-days limit.
        return runSubscribe(context, p.value("REGEX"),
                            {keepingValue(p, "--keep", 100000), keepingValue(p, "--keep-days", 36500)});
    };
    return c;
}

CommandDeclaration unsubscribe() {
    CommandDeclaration c = command("unsubscribe", "REGEX", "stop following REGEX", "unsubscribe REGEX",
                                   "Stops following REGEX, written exactly as subscribed (exit 1 when it was not).\n");
    ArgumentDeclaration regex = keyword("The keyword exactly as subscribed");
    // Completing from the followed keywords helps, because unsubscribe only removes a keyword
    // written exactly as subscribed.
    regex.completion = Completion::Keywords;
    c.arguments = {regex};
    c.examples = {"soramado-cli unsubscribe 'Jazz|ジャズ'", "soramado-cli subscriptions   # the keywords as written"};
    c.run = [](CliContext& context, const ParsedCommand& p) { return runUnsubscribe(context, p.value("REGEX")); };
    return c;
}

CommandDeclaration subscriptions() {
    CommandDeclaration c = command("subscriptions", "", "list the keywords followed", "subscriptions [--json]",
                                   "Lists the keywords followed, one per line.\n");
    c.options = {json("one JSON array of keywords")};
    c.examples = {"soramado-cli subscriptions", "soramado-cli subscriptions --json"};
    c.run = [](CliContext& context, const ParsedCommand& p) { return runSubscriptions(context, p.has("--json")); };
    return c;
}

CommandDeclaration watch() {
    CommandDeclaration c =
        command("watch", "", "record every new episode of the followed series",
                "watch [--jobs N] [--into DIR] [--dry-run [--json]] [--quiet]",
                "One run: fetches the new-arrivals feed once, finds the followed series and records\n"
                "every episode not recorded yet, N at a time. An episode that fails is tried again by\n"
                "the next runs, 3 attempts in all. A run started while another goes on waits for it\n"
                "(up to 10 minutes).\n");
    OptionDeclaration jobs = option("--jobs", "N", "recordings at a time, 1 to 16 (now {jobs})");
    // The parser enforces 1 to 16 from this range, while completion offers only 1 to 8.
    jobs.range = std::pair{1, 16};
    jobs.completion = Completion::Words;
    jobs.words = {"1", "2", "3", "4", "5", "6", "7", "8"};
    OptionDeclaration watchJson = json("with --dry-run: one JSON array of those episodes");
    // Declared as needing --dry-run, so --json alone on watch is refused as meaningless.
    watchJson.needs = "--dry-run";
    c.options = {jobs, into(), option("--dry-run", "", "print what would be recorded, record nothing"), watchJson,
                 quiet()};
    c.examples = {"soramado-cli watch --dry-run", "soramado-cli watch --jobs 3 --into ~/Radio"};
    c.run = [](CliContext& context, const ParsedCommand& p) {
        // The value has already passed the declared range, so toInt is not checked here. Without
        // --jobs the setting in force is used: jobs = 3 in the settings gives 3.
        const int n = p.has("--jobs") ? p.value("--jobs").toInt() : context.settings.jobs;
        // The braces fill runWatch's options by position: jobs, target folder, dry run, quiet,
        // json.
        return runWatch(context, {n, p.value("--into"), p.has("--dry-run"), p.has("--quiet"), p.has("--json")});
    };
    return c;
}

CommandDeclaration feeds() {
    CommandDeclaration c =
        command("feeds", "", "write the podcast feeds of the recordings for a web server", "feeds",
                "Writes podcast feeds (RSS 2.0) of the recordings into {music-folder}/.podcast, for\n"
                "the web server that serves the music folder at feed-base-url: all.xml with every\n"
                "recording, series/<series>.xml for each followed series, cover.png. Prints each\n"
                "feed's address, title and number of episodes. record and watch runs write them too.\n"
                "Without feed-base-url nothing is written: set it with config set (exit 2).\n");
    c.examples = {"soramado-cli config set feed-base-url https://nas.local/radio/", "soramado-cli feeds"};
    // feeds takes no arguments or options of its own, so the parsed command is ignored.
    c.run = [](CliContext& context, const ParsedCommand&) { return runFeeds(context); };
    return c;
}

CommandDeclaration history() {
    CommandDeclaration c =
        command("history", "", "what was recorded, what failed and why", "history [--json] [--failed | --missed]",
                "What the library holds, the same columns for every state: state, when, series,\n"
                "title, tries, file, size, length, last error (- where there is none). The length\n"
                "adds \"stream 80 % of the broadcast slot\" when the on-demand stream was shorter\n"
                "(or longer) than the broadcast.\n");
    OptionDeclaration missed =
        option("--missed", "", "only those that left the catalogue unrecorded, with every reason");
    // Only --missed carries the exclusion, so the parser refuses --missed with --failed.
    missed.excludes = "--failed";
    c.options = {json("one JSON array of episodes with named fields"),
                 option("--failed", "", "only the episodes that failed"), missed};
    c.examples = {"soramado-cli history --failed", "soramado-cli history --json"};
    c.run = [](CliContext& context, const ParsedCommand& p) {
        return runHistory(context, p.has("--json"),
                          p.has("--missed")   ? HistoryFilter::Missed
                          : p.has("--failed") ? HistoryFilter::Failed
                                              : HistoryFilter::All);
    };
    return c;
}

CommandDeclaration status() {
    CommandDeclaration c =
        command("status", "", "how the unattended runs are doing", "status [--json]",
                "The last watch run and the last good one (it reached the catalogue and nothing\n"
                "failed but by an episode's own fault), the timer's next run when systemd knows it,\n"
                "the free space against min-free, the episodes waiting (oldest first, with how\n"
                "long), those missed since the last status, and the alerts in force.\n");
    c.options = {json("one JSON object with named fields")};
    c.examples = {"soramado-cli status", "soramado-cli status --json"};
    c.run = [](CliContext& context, const ParsedCommand& p) { return runStatus(context, p.has("--json")); };
    return c;
}

CommandDeclaration retry() {
    CommandDeclaration c =
        command("retry", "EPISODE_ID...", "make failed, missed, skipped or removed episodes due at the next run",
                "retry EPISODE_ID...",
                "Makes failed, missed, skipped or removed episodes due at the next watch run, without\n"
                "waiting (removed: recorded once and its file deleted since, by keeping or by hand).\n"
                "The ids are the episode_id of history --json.\n");
    c.arguments = {episodeIds("The id as history --json shows it")};
    c.examples = {"soramado-cli history --json", "soramado-cli retry '[radio]vod;...;2026-12-14T06:00:00+09:00_...'"};
    c.run = [](CliContext& context, const ParsedCommand& p) { return runRetry(context, p.values("EPISODE_ID")); };
    return c;
}

CommandDeclaration skip() {
    CommandDeclaration c =
        command("skip", "EPISODE_ID...", "never record these episodes in watch runs", "skip EPISODE_ID...",
                "Marks episodes as not wanted: watch never records them, history shows them\n"
                "as skipped. The ids are the episode_id of history --json.\n");
    c.arguments = {episodeIds("The id as history --json shows it")};
    c.examples = {"soramado-cli history --json", "soramado-cli skip '[radio]vod;...;2026-12-14T06:00:00+09:00_...'"};
    c.run = [](CliContext& context, const ParsedCommand& p) { return runSkip(context, p.values("EPISODE_ID")); };
    return c;
}

CommandDeclaration config() {
    CommandDeclaration c =
        command("config", "[set KEY VALUE]", "show the settings in force, or write one",
                "config\n       soramado-cli config set KEY VALUE",
                "Without arguments: each setting in force, tab-separated: key, value, where it came\n"
                "from (option, environment, file and line, or default). With set: writes KEY = VALUE\n"
                "into {settings-file}, keeping its comments and other lines (an empty VALUE removes the setting).\n"
                "KEY is api-base-url, ca-file, music-folder, jobs, ffmpeg-folder, feed-base-url,\n"
                "stale-after, keep, keep-days or min-free.\n");
    c.examples = {"soramado-cli config", "soramado-cli config set api-base-url https://api.example.jp",
                  "soramado-cli config set jobs 3", "soramado-cli config set min-free '2 GiB'"};
    // Without words after it, config only shows the settings; writing goes through the set
    // subcommand below.
    c.run = [](CliContext& context, const ParsedCommand&) { return runConfig(context); };

    CommandDeclaration set = command("set", "KEY VALUE", "write one setting into the settings file", "", "");
    ArgumentDeclaration key = argument("KEY",
                                       "api-base-url, ca-file, music-folder, jobs, ffmpeg-folder, feed-base-url, "
                                       "stale-after, keep, keep-days or min-free");
    key.completion = Completion::Words;
    // The completion words come from the setting names, so a new setting is offered without
    // editing this list.
    key.words = settingKeys();
    // VALUE is required as a word but may be the empty string, which asks runConfigSet to remove
    // the key.
    set.arguments = {key, argument("VALUE", "The value; empty to remove it")};
    set.run = [](CliContext& context, const ParsedCommand& p) {
        return runConfigSet(context, p.value("KEY"), p.value("VALUE"));
    };
    // Only config set runs when the settings cannot be used, so a broken settings file can still
    // be rewritten; plain config needs usable settings.
    set.mendsSettings = true;
    // Reached as the path {"config", "set"} through findCommand.
    c.subcommands = {set};
    return c;
}

// Builds the whole table once for commandTable: the commands in this vector's order, the global
// options, and the help's settings paragraph, examples and exit codes.
ProgramDeclaration makeTable() {
    ProgramDeclaration p;
    p.name = "soramado-cli";
    p.summary = "Finds, records and keeps track of catch-up radio episodes, unattended.";
    p.usage = "soramado-cli [GLOBAL OPTIONS] COMMAND [ARGUMENTS]";
    p.commands = {search(), episodes(), record(), subscribe(), unsubscribe(), subscriptions(), watch(),
                  feeds(),  history(),  status(), retry(),     skip(),        config()};
    OptionDeclaration api =
        option("--api-base-url", "URL", "the radio web API, https://HOST[:PORT] (now {api-base-url})");
    api.completion = Completion::Words;
    // The one completion word is the scheme, so the shell starts the URL and the user types the
    // host.
    api.words = {"https://"};
    OptionDeclaration caFile = option("--ca-file", "FILE", "a PEM file of extra trusted root certificates");
    caFile.completion = Completion::File;
    OptionDeclaration ffmpeg = option("--ffmpeg-folder", "DIR", "where ffmpeg and ffprobe are (else PATH)");
    ffmpeg.completion = Completion::Folder;
    OptionDeclaration help = option("--help", "", "show this help and exit");
    // --help is the only option given a short name here.
    help.shortName = "-h";
    // Per ProgramDeclaration, those whose names are setting keys (--api-base-url, --ca-file,
    // --ffmpeg-folder) set that setting. --trace, --help and --version are not setting keys.
    p.globalOptions = {option("--trace", "", "write the HTTP traffic log to standard error"),
                       api,
                       caFile,
                       ffmpeg,
                       help,
                       option("--version", "", "show the version and exit")};
    p.settings =
        "Settings: {settings-file} (key = value: api-base-url, ca-file, music-folder, jobs,\n"
        "ffmpeg-folder, feed-base-url, stale-after, keep, keep-days, min-free), or the environment\n"
        "variables SORAMADO_API_BASE_URL, SORAMADO_CA_FILE, SORAMADO_MUSIC_FOLDER, SORAMADO_JOBS,\n"
        "SORAMADO_FFMPEG_FOLDER, SORAMADO_FEED_BASE_URL, SORAMADO_STALE_AFTER, SORAMADO_KEEP,\n"
        "SORAMADO_KEEP_DAYS, SORAMADO_MIN_FREE. An option wins over the environment, which wins over\n"
        "the file. soramado-cli config shows what is in force. keep and keep-days: what a\n"
        "subscription without --keep keeps (default: everything). min-free: the free space no\n"
        "recording may take the music folder below (default 1 GiB).\n";
    p.examples = {"soramado-cli config set api-base-url https://api.example.jp", "soramado-cli search 'Jazz|ジャズ'",
                  "soramado-cli subscribe 'Jazz|ジャズ' && soramado-cli watch --dry-run"};
    p.exitCodes =
        "Exit codes:\n"
        "  0  done\n"
        "  1  nothing found where something was asked for (no matching series or episode, unknown id)\n"
        "  2  bad usage, bad keyword (also one whose matching runs away), unusable settings or\n"
        "     subscriptions file\n"
        "  3  network or feed failure\n"
        "  4  recording failure (ffmpeg, target folder, library, interrupted), feeds not written\n"
        "  5  another run kept the library locked past the wait (10 minutes); nothing was recorded\n"
        "  6  the output could not be written (a full disk, a closed pipe)\n"
        "  7  watch: the run did its work but found something to look at, told once until it\n"
        "     changes: no good run for stale-after, a keyword matching no series for 7 days, an\n"
        "     episode waiting over 48 hours, the disk low (status shows them)\n";
    return p;
}

}  // namespace

// An absent name and a flag stored with no values both give a null QString, so value() cannot tell
// a flag from nothing; use has() for flags.
QString ParsedCommand::value(const std::string& name) const {
    const auto found = given_.find(name);
    return found == given_.end() || found->second.empty() ? QString() : text(found->second.front());
}

// Every value in the order stored, each decoded by text; an absent name gives an empty list.
QStringList ParsedCommand::values(const std::string& name) const {
    QStringList list;
    if (const auto found = given_.find(name); found != given_.end())
        for (const std::string& value : found->second) list.append(text(value));
    return list;
}

const ProgramDeclaration& commandTable() {
    // A function-local static is built on the first call only, with initialisation made
    // thread-safe by the language. The reference stays valid until the program ends.
    static const ProgramDeclaration table = makeTable();
    return table;
}

// Each word of the path is looked up among the commands of the current level, then the search
// descends into that command's subcommands. {"config", "set"} finds config at the top, then set
// beneath it. A word that matches nothing, or an empty path, gives null.
const CommandDeclaration* findCommand(const std::vector<std::string>& path) {
    const std::vector<CommandDeclaration>* level = &commandTable().commands;
    const CommandDeclaration* found = nullptr;
    for (const std::string& word : path) {
        found = nullptr;
        for (const CommandDeclaration& command : *level)
            if (command.name == word) found = &command;
        if (found == nullptr) return nullptr;
        level = &found->subcommands;
    }
    return found;
}

}  // namespace soramado::cli
