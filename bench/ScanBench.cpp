// The look at the recordings under the music folder that every watch and record run makes:
// 2,000 recordings made by the real ffmpeg (1 s of silence each, tagged and filed as soramado
// tags and files them, 50 series of 40 episodes), read into a new library as after a lost one,
// then read again with nothing changed. Prints the wall time of each; goals: 5 s and 0.5 s.
// The recordings are made once, into the user's cache folder, and used again by later runs.
#include "common/ChildProcess.h"
#include "library/Library.h"
#include "recorder/RecordedFiles.h"
#include "session/EpisodeFiling.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kSeries = 50;
constexpr int kEpisodesPerSeries = 40;
constexpr int kRecordings = kSeries * kEpisodesPerSeries;
// ffmpeg writes this many files in one run: 20 runs instead of 2,000.
constexpr int kOutputsPerRun = 100;

using Clock = std::chrono::steady_clock;

soramado::CatalogueEpisode episodeNumber(int n) {
    const int series = n / kEpisodesPerSeries;
    const int k = n % kEpisodesPerSeries;
    soramado::CatalogueEpisode episode;
    const QString site = QStringLiteral("S%1").arg(series, 4, 10, QLatin1Char('0'));
    const QString day = QDate(2026, 1, 1).addDays(k).toString(Qt::ISODate);
    episode.info.id = QStringLiteral("[radio]vod;%1;r1;%2T06:00:00+09:00_%2T06:15:00+09:00").arg(site, day);
    episode.info.seriesTitle = QStringLiteral("番組%1 ラジオ").arg(series, 3, 10, QLatin1Char('0'));
    episode.info.siteId = site;
    episode.info.cornerSiteId = QStringLiteral("01");
    episode.info.episodeTitle = QStringLiteral("第%1回").arg(k + 1);
    episode.airDay = day;
    return episode;
}

bool runFfmpeg(const std::vector<std::string>& argv) {
    soramado::ChildOptions options;
    options.timeLimit = std::chrono::minutes(5);
    const soramado::ChildResult result = soramado::runChild(argv, options);
    return result.outcome == soramado::ChildResult::Outcome::Exited && result.exitCode == 0;
}

// The recordings under `folder`, made when they are not there yet; false when ffmpeg failed.
bool makeRecordings(const QString& folder) {
    const QString done = QDir(folder).filePath(QStringLiteral(".complete"));
    if (QFile::exists(done)) return true;
    std::fprintf(stderr, "making %d recordings with ffmpeg in %s (once)\n", kRecordings, qPrintable(folder));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const std::string source = QDir(folder).filePath(QStringLiteral(".silence.m4a")).toStdString();
    if (!runFfmpeg({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=48000:cl=mono", "-t", "1", "-c:a",
                    "aac", "-b:a", "32k", source}))
        return false;
    for (int first = 0; first < kRecordings; first += kOutputsPerRun) {
        std::vector<std::string> argv{"ffmpeg", "-v", "error", "-y", "-i", source};
        for (int n = first; n < std::min(first + kOutputsPerRun, kRecordings); ++n) {
            const soramado::CatalogueEpisode episode = episodeNumber(n);
            const soramado::EpisodeTarget target = soramado::episodeTarget(QStringLiteral("music"), episode);
            QDir(folder).mkpath(target.directory);
            argv.insert(argv.end(), {"-map", "0", "-c", "copy"});
            for (const auto& [key, value] : soramado::episodeTags(episode))
                argv.insert(argv.end(), {"-metadata", (key + u'=' + value).toStdString()});
            argv.push_back(QDir(folder).filePath(target.directory + u'/' + target.fileName).toStdString());
        }
        if (!runFfmpeg(argv)) return false;
    }
    QFile marker(done);
    return marker.open(QIODevice::WriteOnly);
}

struct Scan {
    double seconds = 0;
    std::size_t found = 0;
};

Scan scan(const QString& music, soramado::Library& library, bool note) {
    const auto start = Clock::now();
    const auto found = soramado::recordingsOnDisk(music, QStringLiteral("/usr/bin/ffprobe"), library, note);
    return {std::chrono::duration<double>(Clock::now() - start).count(), found.byEpisode.size()};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           QStringLiteral("/soramado-bench/scan-v1");
    if (!makeRecordings(folder)) {
        std::fprintf(stderr, "ffmpeg could not make the recordings in %s\n", qPrintable(folder));
        return 1;
    }
    const QString music = QDir(folder).filePath(QStringLiteral("music"));

    // Each round: a new library, a first look (a real run, then a dry run on another new
    // library), then looks with nothing changed.
    std::vector<double> first, again, dryFirst, dryAgain;
    bool allFound = true;
    for (int round = 0; round < runs; ++round) {
        QTemporaryDir home;
        auto library = soramado::Library::open(home.filePath(QStringLiteral("library.sqlite3")));
        for (const bool note : {true, false}) {
            if (!note) library = soramado::Library::open(home.filePath(QStringLiteral("dry.sqlite3")));
            const Scan one = scan(music, library, note);
            const Scan two = scan(music, library, note);
            (note ? first : dryFirst).push_back(one.seconds);
            (note ? again : dryAgain).push_back(two.seconds);
            allFound = allFound && one.found == kRecordings && two.found == kRecordings;
        }
    }
    std::printf("%d recordings, median of %d rounds (wall time):\n", kRecordings, runs);
    std::printf("  new library:           %8.3f s (goal 5 s)\n", median(first));
    std::printf("  again, nothing changed: %7.3f s (goal 0.5 s)\n", median(again));
    std::printf("  dry run, new library:  %8.3f s\n", median(dryFirst));
    std::printf("  dry run again:         %8.3f s\n", median(dryAgain));
    if (!allFound) std::fprintf(stderr, "not every recording was found by its episode id\n");
    return allFound ? 0 : 1;
}
