#include "cli/HelpText.h"

#include "startup/AppSettings.h"

#include <QStringList>

namespace soramado::cli {

namespace {

// The settings file and the music folder as they stand, for the defaults the help names.
struct Defaults {
    QString settingsFile;
    QString musicFolder;
    QString jobs;
    QString apiBaseUrl;
};

Defaults defaultsOf(const AppSettings& settings) {
    Defaults d;
    d.settingsFile =
        settings.resolved ? settings.resolved->filePath : QStringLiteral("$XDG_CONFIG_HOME/soramado/soramado.conf");
    d.musicFolder = settings.musicDir.isEmpty() ? QStringLiteral("the music folder + /soramado") : settings.musicDir;
    d.jobs = QString::number(settings.jobs);
    d.apiBaseUrl = QString::fromStdString(settings.apiBaseUrl);
    return d;
}

const char kExitCodes[] =
    "Exit codes:\n"
    "  0  done\n"
    "  1  nothing found where something was asked for (no matching series or episode, unknown id)\n"
    "  2  bad usage, bad keyword (also one whose matching runs away), unusable settings or\n"
    "     subscriptions file\n"
    "  3  network or feed failure\n"
    "  4  recording failure (ffmpeg, target folder, library, interrupted)\n"
    "  5  another run kept the library locked past the wait (10 minutes); nothing was recorded\n";

QString general(const Defaults& d) {
    return QStringLiteral(
               "usage: soramado-cli [GLOBAL OPTIONS] COMMAND [ARGUMENTS]\n"
               "\n"
               "Finds, records and keeps track of catch-up radio episodes, unattended.\n"
               "\n"
               "Commands (COMMAND --help tells more):\n"
               "  search REGEX              list the series whose title matches REGEX\n"
               "  episodes REGEX            list the episodes of the matching series (or --series)\n"
               "  record EPISODE_ID...      record episodes by the id episodes lists\n"
               "  subscribe REGEX           follow the series matching REGEX\n"
               "  unsubscribe REGEX         stop following REGEX\n"
               "  subscriptions             list the keywords followed\n"
               "  watch                     record every new episode of the followed series\n"
               "  history                   what was recorded, what failed and why\n"
               "  retry EPISODE_ID...       make failed, missed or skipped episodes due at the next run\n"
               "  skip EPISODE_ID...        never record these episodes in watch runs\n"
               "  config [set KEY VALUE]    show the settings in force, or write one\n"
               "\n"
               "Global options (before or after COMMAND):\n"
               "  --trace                   write the HTTP traffic log to standard error\n"
               "  --api-base-url URL        the radio web API, https://HOST[:PORT] (now %1)\n"
               "  --ca-file FILE            a PEM file of extra trusted root certificates\n"
               "  --ffmpeg-folder DIR       where ffmpeg and ffprobe are (else PATH)\n"
               "  -h, --help                show this help and exit\n"
               "  --version                 show the version and exit\n"
               "\n"
               "Settings: %2 (key = value: api-base-url, ca-file, music-folder, jobs,\n"
               "ffmpeg-folder), or the environment variables SORAMADO_API_BASE_URL, SORAMADO_CA_FILE,\n"
               "SORAMADO_MUSIC_FOLDER, SORAMADO_JOBS, SORAMADO_FFMPEG_FOLDER. An option wins over\n"
               "the environment, which wins over the file. soramado-cli config shows what is in force.\n"
               "\n"
               "Examples:\n"
               "  soramado-cli config set api-base-url https://api.example.jp\n"
               "  soramado-cli search 'Jazz|ジャズ'\n"
               "  soramado-cli subscribe 'Jazz|ジャズ' && soramado-cli watch --dry-run\n"
               "\n")
               .arg(d.apiBaseUrl, d.settingsFile) +
           QString::fromUtf8(kExitCodes);
}

QString forCommand(const std::string& command, const Defaults& d) {
    const auto page = [](const char* text) { return QString::fromUtf8(text); };
    if (command == "search")
        return page(
            "usage: soramado-cli search REGEX [--json]\n"
            "\n"
            "Lists the series whose title matches REGEX, as the window's search does: title, site id,\n"
            "corner site id, tab-separated. REGEX is a Perl-compatible regular expression, matched\n"
            "anywhere in the title, case-sensitive. No match: a message on standard error, exit 1.\n"
            "\n"
            "Options:\n"
            "  --json                    one JSON array of {title, site_id, corner_site_id}\n"
            "\n"
            "Examples:\n"
            "  soramado-cli search Jazz\n"
            "  soramado-cli search '^朝|Morning' --json\n");
    if (command == "episodes")
        return page(
            "usage: soramado-cli episodes (REGEX | --series SITE_ID CORNER_ID) [--json]\n"
            "\n"
            "Lists the episodes of every series matching REGEX, or of one series: series title,\n"
            "episode title, air date, duration (h:mm:ss, - when unknown), episode id, stream URL.\n"
            "\n"
            "Options:\n"
            "  --series SITE_ID CORNER_ID  the series with these ids (instead of REGEX)\n"
            "  --json                    one JSON array of episodes with named fields\n"
            "\n"
            "Examples:\n"
            "  soramado-cli episodes 英会話\n"
            "  soramado-cli episodes --series SITE1 01 --json\n");
    if (command == "record")
        return QStringLiteral(
                   "usage: soramado-cli record EPISODE_ID... [--into DIR] [--again | --overwrite]\n"
                   "                           [--series SITE_ID CORNER_ID] [--quiet]\n"
                   "\n"
                   "Records episodes by the id episodes lists (aa_contents_id, or the stream URL) into\n"
                   "DIR/<series>/<episode title> (<YYYY-MM-DD>).m4a with ffmpeg, one after the other.\n"
                   "An episode already recorded is not recorded again: its file is named, exit 0.\n"
                   "\n"
                   "Options:\n"
                   "  --into DIR                target folder (now %1)\n"
                   "  --again                   record an episode already recorded again, numbered\n"
                   "  --overwrite               replace a file of the same name (default: a numbered name)\n"
                   "  --series SITE_ID CORNER_ID  look for the ids in this series only\n"
                   "  --quiet                   write nothing to standard output\n"
                   "\n"
                   "Examples:\n"
                   "  soramado-cli record '[radio]vod;...;2026-12-14T06:00:00+09:00_...'\n"
                   "  soramado-cli record ID1 ID2 --into ~/Radio --overwrite\n")
            .arg(d.musicFolder);
    if (command == "subscribe")
        return page(
            "usage: soramado-cli subscribe REGEX\n"
            "\n"
            "Follows the series matching REGEX: watch records their new episodes. The keywords are\n"
            "kept one per line in $XDG_CONFIG_HOME/soramado/subscriptions.txt, the keys.txt format.\n"
            "\n"
            "Examples:\n"
            "  soramado-cli subscribe 'Jazz|ジャズ'\n"
            "  soramado-cli subscribe '^ラジオ英会話$'\n");
    if (command == "unsubscribe")
        return page(
            "usage: soramado-cli unsubscribe REGEX\n"
            "\n"
            "Stops following REGEX, written exactly as subscribed (exit 1 when it was not).\n"
            "\n"
            "Examples:\n"
            "  soramado-cli unsubscribe 'Jazz|ジャズ'\n"
            "  soramado-cli subscriptions   # the keywords as written\n");
    if (command == "subscriptions")
        return page(
            "usage: soramado-cli subscriptions [--json]\n"
            "\n"
            "Lists the keywords followed, one per line.\n"
            "\n"
            "Options:\n"
            "  --json                    one JSON array of keywords\n"
            "\n"
            "Examples:\n"
            "  soramado-cli subscriptions\n"
            "  soramado-cli subscriptions --json\n");
    if (command == "watch")
        return QStringLiteral(
                   "usage: soramado-cli watch [--jobs N] [--into DIR] [--dry-run [--json]] [--quiet]\n"
                   "\n"
                   "One run: fetches the new-arrivals feed once, finds the followed series and records\n"
                   "every episode not recorded yet, N at a time. An episode that fails is tried again by\n"
                   "the next runs, 3 attempts in all. A run started while another goes on waits for it\n"
                   "(up to 10 minutes).\n"
                   "\n"
                   "Options:\n"
                   "  --jobs N                  recordings at a time, 1 to 16 (now %1)\n"
                   "  --into DIR                target folder (now %2)\n"
                   "  --dry-run                 print what would be recorded, record nothing\n"
                   "  --json                    with --dry-run: one JSON array of those episodes\n"
                   "  --quiet                   write nothing to standard output\n"
                   "\n"
                   "Examples:\n"
                   "  soramado-cli watch --dry-run\n"
                   "  soramado-cli watch --jobs 3 --into ~/Radio\n")
            .arg(d.jobs, d.musicFolder);
    if (command == "history")
        return page(
            "usage: soramado-cli history [--json] [--failed | --missed]\n"
            "\n"
            "What the library holds, the same columns for every state: state, when, series,\n"
            "title, tries, file, size, length, last error (- where there is none). The length\n"
            "adds \"stream 80 % of the broadcast slot\" when the on-demand stream was shorter\n"
            "(or longer) than the broadcast.\n"
            "\n"
            "Options:\n"
            "  --json                    one JSON array of episodes with named fields\n"
            "  --failed                  only the episodes that failed\n"
            "  --missed                  only those that left the catalogue unrecorded, with every reason\n"
            "\n"
            "Examples:\n"
            "  soramado-cli history --failed\n"
            "  soramado-cli history --json\n");
    if (command == "retry" || command == "skip") {
        const bool retry = command == "retry";
        return QStringLiteral(
                   "usage: soramado-cli %1 EPISODE_ID...\n"
                   "\n"
                   "%2 The ids are the episode_id of history --json.\n"
                   "\n"
                   "Examples:\n"
                   "  soramado-cli history --json\n"
                   "  soramado-cli %1 '[radio]vod;...;2026-12-14T06:00:00+09:00_...'\n")
            .arg(QString::fromStdString(command),
                 retry ? QStringLiteral("Makes failed, missed or skipped episodes due at the next watch run, without\n"
                                        "waiting.")
                       : QStringLiteral("Marks episodes as not wanted: watch never records them, history shows them\n"
                                        "as skipped."));
    }
    if (command == "config")
        return QStringLiteral(
                   "usage: soramado-cli config\n"
                   "       soramado-cli config set KEY VALUE\n"
                   "\n"
                   "Without arguments: each setting in force, tab-separated: key, value, where it came\n"
                   "from (option, environment, file and line, or default). With set: writes KEY = VALUE\n"
                   "into %1, keeping its comments and other lines (an empty VALUE removes the setting).\n"
                   "KEY is api-base-url, ca-file, music-folder, jobs or ffmpeg-folder.\n"
                   "\n"
                   "Examples:\n"
                   "  soramado-cli config\n"
                   "  soramado-cli config set api-base-url https://api.example.jp\n"
                   "  soramado-cli config set jobs 3\n")
            .arg(d.settingsFile);
    return {};
}

}  // namespace

const std::vector<std::string>& commandNames() {
    static const std::vector<std::string> names{"search",      "episodes",      "record", "subscribe",
                                                "unsubscribe", "subscriptions", "watch",  "history",
                                                "retry",       "skip",          "config"};
    return names;
}

std::string helpText(const std::string& command, const AppSettings& settings) {
    const Defaults d = defaultsOf(settings);
    QString text = command.empty() ? general(d) : forCommand(command, d);
    if (!command.empty() && !text.isEmpty())
        text +=
            QStringLiteral("\nGlobal options and settings: soramado-cli --help\n\n") + QString::fromUtf8(kExitCodes);
    return text.toStdString();
}

}  // namespace soramado::cli
