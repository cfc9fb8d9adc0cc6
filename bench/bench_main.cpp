// One search over a kept synthetic new-arrivals feed and one 200-episode listing, timed side by
// side with the same search in Python. Prints medians and the ratio.
#include "EpisodeList.h"
#include "FeedText.h"
#include "SeriesSearch.h"
#include "SyntheticFeeds.h"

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

template <typename Work>
Timing timeMs(int runs, Work work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front()};
}

double runPeer(const std::string& python, const std::string& script,
               const std::filesystem::path& feedPath, int runs, int& rows) {
    const std::string command = "'" + python + "' '" + script + "' '" + feedPath.string() + "' '" +
                                soramado::bench::kMatchingWord + "' " + std::to_string(runs);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    double ms = -1;
    if (std::fscanf(pipe, "%lf %d", &ms, &rows) != 2) ms = -1;
    return pclose(pipe) == 0 ? ms : -1;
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

    std::size_t seriesRows = 0;
    const Timing search = timeMs(runs, [&] {
        std::vector<soramado::SeriesRow> rows;
        soramado::searchSeries(cornersText, keyword, rows);
        seriesRows = rows.size();
    });
    std::size_t episodeRows = 0;
    const Timing listing = timeMs(runs, [&] {
        std::vector<soramado::EpisodeRow> rows;
        soramado::listEpisodes(episodesText, rows);
        episodeRows = rows.size();
    });

    const auto feedPath = std::filesystem::temp_directory_path() /
                          ("soramado-bench-" + std::to_string(::getpid()) + ".json");
    { std::ofstream(feedPath, std::ios::binary) << corners; }
    int peerRows = 0;
    const double peerMs = runPeer(python, script, feedPath, runs, peerRows);
    std::filesystem::remove(feedPath);

    std::printf("feed: %.2f MB, 20000 corners\n", double(corners.size()) / 1e6);
    std::printf("search (soramado):    median %7.3f ms (fastest %.3f), %zu series\n", search.median,
                search.fastest, seriesRows);
    std::printf("listing 200 episodes: median %7.3f ms (fastest %.3f), %zu episodes\n", listing.median,
                listing.fastest, episodeRows);
    if (peerMs < 0) {
        std::printf("peer (python): failed to run %s\n", script.c_str());
        return 1;
    }
    std::printf("search (python peer): median %7.3f ms, %d series\n", peerMs, peerRows);
    std::printf("ratio of medians, peer / soramado: %.1fx\n", peerMs / search.median);
    return peerRows == int(seriesRows) ? 0 : 1;
}
