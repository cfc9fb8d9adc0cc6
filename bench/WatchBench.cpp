// One watch run with nothing new to record, against a loopback catalogue of 20,000 corners and
// 50 subscriptions: the requests it makes and the CPU time of the thread that runs it (the
// feeds are served by other threads; waits cost no CPU time). Prints the median of several runs.
#include "cli/CliApp.h"
#include "library/Library.h"
#include "library/Subscriptions.h"
#include "loopback/CertificateAuthority.h"
#include "loopback/HttpAnswer.h"
#include "loopback/LoopbackServer.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Subscription s follows corner s * (kCorners / kSubscriptions), so corners 0, 400, …, 19,600 are
// followed; each followed series lists kEpisodesPerSeries episodes, all already recorded.
constexpr int kCorners = 20000;
constexpr int kSubscriptions = 50;
constexpr int kEpisodesPerSeries = 5;

// Always five zero-padded digits, so corner 400 is named 番組00400 and, with every index below
// 100,000, no name is a prefix of another.
std::string seriesName(int i) {
    char name[64];
    std::snprintf(name, sizeof name, "番組%05d", i);
    return name;
}

// Corners of eight members read by position; every 400th title is a followed programme.
std::string newArrivals() {
    // Each title is the series name plus ラジオ, and its series_site_id is S followed by the unpadded
    // index, the same site the subscriptions below set up.
    std::string json = R"({"corners":[)";
    for (int i = 0; i < kCorners; ++i) {
        if (i) json += ',';
        json +=
            R"({"id":)" + std::to_string(i) + R"(,"title":")" + seriesName(i) +
            R"( ラジオ","radio_broadcast":"R1","corner_name":"","onair_date":"12月14日(月)放送","started_at":"2026-12-14T06:00:00+09:00","series_site_id":"S)" +
            std::to_string(i) + R"(","corner_site_id":"01"})";
    }
    return json + "]}";
}

// The id of episode k of a site, on December 10 + k (10 to 14 here); both the served series feed
// and the library use it, so the episodes the watch run sees are already marked recorded.
std::string contentsId(const std::string& site, int k) {
    const std::string day = "2026-12-" + std::to_string(10 + k);
    return "[radio]vod;" + site + ";r1;" + day + "T06:00:00+09:00_" + day + "T06:15:00+09:00";
}

std::string seriesFeed(const std::string& site) {
    std::string json = R"({"episodes":[)";
    for (int k = 0; k < kEpisodesPerSeries; ++k) {
        if (k) json += ',';
        json += R"({"program_title":"第)" + std::to_string(k) + R"(回","onair_date":"12月1)" + std::to_string(k) +
                R"(日放送","stream_url":"http://127.0.0.1:9/)" + site + "/" + std::to_string(k) +
                R"(.m3u8","aa_contents_id":")" + contentsId(site, k) + R"("})";
    }
    return json + "]}";
}

// User plus system CPU time of the calling thread, in milliseconds; for example 150,000 µs of user
// time and 50,000 µs of system time give 200 ms.
double threadCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir home;
    const std::filesystem::path pkiDir = home.filePath("pki").toStdString();
    std::filesystem::create_directories(pkiDir);
    const soramado::loopback::CertificateAuthority authority("soramado benchmark", "soramado benchmark CA");
    authority.writeCertificate(pkiDir / "ca.pem");
    // Built once and captured by reference in the handler; it is declared before the server, so it
    // outlives it.
    const std::string arrivals = newArrivals();
    soramado::loopback::ServerOptions tls;
    tls.tls = authority.issueServer(pkiDir, "server", {"127.0.0.1"});
    soramado::loopback::LoopbackServer server(
        [&](const soramado::loopback::Request& request, soramado::loopback::Connection& connection) {
            // A target with site_id= gets that site's series feed and any other target gets the
            // new-arrivals feed; the site runs from after the eight characters of site_id= up to
            // the first '&', or to the end when the target has none.
            const auto site = request.target.find("site_id=");
            const std::string body =
                site == std::string::npos
                    ? arrivals
                    : seriesFeed(request.target.substr(site + 8, request.target.find('&') - site - 8));
            connection.write(soramado::loopback::httpAnswer(200, body));
        },
        tls);

    soramado::AppSettings settings;
    settings.apiBaseUrl = server.baseUrl();
    // The server's certificate is issued by the authority whose certificate was written to ca.pem,
    // so the run's fetches trust the server through this file.
    settings.feedSettings.extraCaFile = (pkiDir / "ca.pem").string();
    settings.ffmpegPath = "/usr/bin/ffmpeg";
    settings.subscriptionsPath = home.filePath("subscriptions.txt");
    settings.libraryPath = home.filePath("library.sqlite3");
    settings.musicDir = home.filePath("Music");

    // 50 followed programmes, some as plain words and some as patterns, every episode recorded.
    soramado::Subscriptions subscriptions(settings.subscriptionsPath);
    auto library = soramado::Library::open(settings.libraryPath);
    for (int s = 0; s < kSubscriptions; ++s) {
        const int i = s * (kCorners / kSubscriptions);
        // Every fifth subscription (10 of the 50) is a pattern anchored at the start, such as
        // ^番組00000 ラジ; the rest are plain series names.
        const std::string keyword = s % 5 == 0 ? "^" + seriesName(i) + " ラジ" : seriesName(i);
        subscriptions.add(QString::fromStdString(keyword));
        const std::string site = "S" + std::to_string(i);
        for (int k = 0; k < kEpisodesPerSeries; ++k) {
            const QString id = QString::fromStdString(contentsId(site, k));
            // Each episode is noted as seen, marked as recording, then marked recorded, so the run
            // has nothing new to record.
            library.noteSeen({id, QString::fromStdString(seriesName(i)), QString::fromStdString(site), "01",
                              QStringLiteral("第%1回").arg(k), QString(), QString()});
            library.markRecording(id);
            library.markRecorded(id, "/dev/null", 1, 900);
        }
    }

    std::vector<double> cpu;
    std::size_t requests = 0;
    for (int run = 0; run < runs; ++run) {
        const std::size_t before = server.requests().size();
        std::ostringstream out, err;
        soramado::cli::CliContext context{settings, out, err};
        const char* args[] = {"soramado-cli", "watch", "--quiet"};
        const double start = threadCpuMs();
        const int code = soramado::cli::runCli(3, args, context);
        cpu.push_back(threadCpuMs() - start);
        // Only the last run's count is kept, taken as the growth of the server's request log
        // during that run.
        requests = server.requests().size() - before;
        // With --quiet, a run that has nothing new writes nothing to out; any output or a nonzero
        // exit code ends the benchmark with 1.
        if (code != 0 || !out.str().empty()) {
            std::fprintf(stderr, "watch ended with %d: %s%s\n", code, out.str().c_str(), err.str().c_str());
            return 1;
        }
    }
    // Sorted so that cpu[size / 2] is the median (index 3 of the default 7 runs) and front() is
    // the fastest.
    std::sort(cpu.begin(), cpu.end());
    std::printf(
        "watch, %d corners, %d subscriptions, nothing new: %zu requests (1 new-arrivals + %zu series), "
        "CPU %.1f ms median of %d (fastest %.1f; goal < 100 ms)\n",
        kCorners, kSubscriptions, requests, requests - 1, cpu[cpu.size() / 2], runs, cpu.front());
    // 51 requests are expected: one new-arrivals fetch plus one series feed for each subscription.
    return requests == 1 + kSubscriptions ? 0 : 1;
}
