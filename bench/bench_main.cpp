// One search over a kept synthetic new-arrivals feed and one 200-episode listing, timed side by
// side with the same search in Python. Prints medians and the ratio. The feed is read into its
// index once, as the window reads it when it is fetched; that reading is timed on its own.
#include "SyntheticFeeds.h"
#include "catalogue/EpisodeList.h"
#include "catalogue/SeriesIndex.h"
#include "catalogue/SeriesSearch.h"
#include "common/FeedText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Timing {
    double median;
    double fastest;
};

Timing summary(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front()};
}

template <typename Work>
void timeRuns(int runs, std::vector<double>& times, Work work) {
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
}

// Runs the peer script for `runs` searches; false when it could not run or listed otherwise.
bool runPeer(const std::string& python, const std::string& script, const std::filesystem::path& feedPath, int runs,
             std::size_t expectedRows, std::vector<double>& times) {
    const std::string command = "'" + python + "' '" + script + "' '" + feedPath.string() + "' '" +
                                soramado::bench::kMatchingWord + "' " + std::to_string(runs);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    double ms = 0;
    std::size_t rows = 0;
    int read = 0;
    while (std::fscanf(pipe, "%lf %zu", &ms, &rows) == 2) {
        times.push_back(ms);
        read += rows == expectedRows;
    }
    return pclose(pipe) == 0 && read == runs;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string python = argc > 1 ? argv[1] : "/usr/bin/python3";
    const std::string script = argc > 2 ? argv[2] : SORAMADO_PEER_SCRIPT;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 51;

    const std::string corners = soramado::bench::newArrivalsFeed(20000, 50);
    const soramado::FeedText cornersText(corners);
    const soramado::FeedText episodesText(soramado::bench::seriesFeed(200));
    const QString keyword = QString::fromUtf8(soramado::bench::kMatchingWord);
    // The same titles found by a pattern, which the engine tries on every title.
    const QString pattern = QStringLiteral("^週末.+%1").arg(keyword);
    const soramado::SeriesIndex cornersSeries(cornersText);

    // Both sides run in alternating rounds, so a change in the machine's load during the run
    // falls on both alike.
    const auto feedPath =
        std::filesystem::temp_directory_path() / ("soramado-bench-" + std::to_string(::getpid()) + ".json");
    { std::ofstream(feedPath, std::ios::binary) << corners; }
    constexpr int kRounds = 5;
    const int perRound = std::max(1, runs / kRounds);
    std::vector<double> searchTimes, patternTimes, readTimes, listingTimes, peerTimes;
    std::size_t seriesRows = 0;
    std::size_t patternRows = 0;
    std::size_t episodeRows = 0;
    bool peerRan = true;
    for (int round = 0; round < kRounds; ++round) {
        timeRuns(perRound, searchTimes,
                 [&] { seriesRows = soramado::searchSeries(cornersSeries, keyword).rows.size(); });
        timeRuns(perRound, patternTimes,
                 [&] { patternRows = soramado::searchSeries(cornersSeries, pattern).rows.size(); });
        timeRuns(2, readTimes, [&] { soramado::SeriesIndex once(cornersText); });
        timeRuns(perRound, listingTimes, [&] { episodeRows = soramado::listEpisodes(episodesText).rows.size(); });
        peerRan = peerRan && runPeer(python, script, feedPath, perRound, seriesRows, peerTimes);
    }
    std::filesystem::remove(feedPath);
    const Timing search = summary(searchTimes);
    const Timing patternSearch = summary(patternTimes);
    const Timing read = summary(readTimes);
    const Timing listing = summary(listingTimes);

    std::printf("feed: %.2f MB, 20000 corners\n", double(corners.size()) / 1e6);
    std::printf("reading it into its index, once per fetch: median %7.3f ms (fastest %.3f)\n", read.median,
                read.fastest);
    std::printf("search (soramado):    median %7.3f ms (fastest %.3f), %zu series\n", search.median, search.fastest,
                seriesRows);
    std::printf("search of a pattern:  median %7.3f ms (fastest %.3f), %zu series\n", patternSearch.median,
                patternSearch.fastest, patternRows);
    std::printf("listing 200 episodes: median %7.3f ms (fastest %.3f), %zu episodes\n", listing.median, listing.fastest,
                episodeRows);
    if (!peerRan) {
        std::printf("peer (python): failed to run %s, or it listed other series\n", script.c_str());
        return 1;
    }
    const Timing peer = summary(peerTimes);
    std::printf("search (python peer): median %7.3f ms (fastest %.3f), %zu series\n", peer.median, peer.fastest,
                seriesRows);
    std::printf("ratio of medians, peer / soramado: %.1fx\n", peer.median / search.median);
    return 0;
}
