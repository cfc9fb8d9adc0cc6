// The window's resident memory before and after it fetches the benchmark's new-arrivals feed
// (20,000 corners, 4.6 MB) and searches it, with the allocator's account of the difference.
// The feed is served over HTTPS from a child process, so the server's buffers are not counted
// as the window's. Goal: the growth at most twice the feed's size.
#include "SyntheticFeeds.h"
#include "app/AppState.h"
#include "app/StderrMessageSink.h"
#include "app/Unit1.h"
#include "feed/TrafficLog.h"
#include "loopback/CertificateAuthority.h"
#include "loopback/HttpAnswer.h"
#include "loopback/LoopbackServer.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <malloc.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Formats every record as the window's log does, and writes none of them.
class UnwrittenTrafficLog : public soramado::TrafficLog {
public:
    void record(const QString&) override {}
};

struct Served {
    std::uint16_t port = 0;
    std::string caFile;
    std::size_t feedBytes = 0;
};

// Runs the server in a child process until the parent closes `fromParent` or ends.
[[noreturn]] void serveFeed(int toParent, int fromParent) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    char dirTemplate[] = "/tmp/soramado-memory-bench-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(dirTemplate);
    const soramado::loopback::CertificateAuthority authority("soramado benchmark", "soramado benchmark CA");
    authority.writeCertificate(dir / "ca.pem");
    soramado::loopback::ServerOptions options;
    options.tls = authority.issueServer(dir, "server", {"127.0.0.1"});
    const std::string feed = soramado::bench::newArrivalsFeed(20000, 50);
    soramado::loopback::LoopbackServer server(
        [&feed](const soramado::loopback::Request&, soramado::loopback::Connection& connection) {
            connection.write(soramado::loopback::httpAnswer(200, feed));
        },
        options);
    const std::string announced =
        std::to_string(server.port()) + "\n" + (dir / "ca.pem").string() + "\n" + std::to_string(feed.size()) + "\n";
    if (::write(toParent, announced.data(), announced.size()) != static_cast<ssize_t>(announced.size())) ::_exit(1);
    char byte = 0;
    while (::read(fromParent, &byte, 1) > 0) {
    }
    std::filesystem::remove_all(dir);
    ::_exit(0);
}

Served startServer() {
    int up[2];
    int down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) std::exit(1);
    if (::fork() == 0) {
        ::close(up[0]);
        ::close(down[1]);
        serveFeed(up[1], down[0]);
    }
    ::close(up[1]);
    ::close(down[0]);  // down[1] stays open until this process ends
    std::string announced;
    char buffer[512];
    ssize_t got = 0;
    while (std::count(announced.begin(), announced.end(), '\n') < 3 && (got = ::read(up[0], buffer, sizeof buffer)) > 0)
        announced.append(buffer, static_cast<std::size_t>(got));
    ::close(up[0]);
    std::istringstream lines(announced);
    Served served;
    if (!(lines >> served.port >> served.caFile >> served.feedBytes)) std::exit(1);
    return served;
}

constexpr double kMB = 1e6;

// In MB (10^6 bytes), as the feed's size is given.
struct Memory {
    double resident = 0;   // VmRSS
    double anonymous = 0;  // RssAnon: the heap, the stacks, what was mapped for data, written pages of libraries
    double inUse = 0;      // malloc's view: blocks handed out, from its heaps or mapped alone
    double keptFree = 0;   // free blocks malloc keeps in its heaps
};

double statusField(std::string_view name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':')
            return std::atof(line.c_str() + name.size() + 1) * 1024 / kMB;
    }
    return 0;
}

// Resident kilobytes by mapping: the file's name, or "[heap]", "[stack]", "[anonymous]".
std::map<std::string, long> residentByMapping() {
    std::map<std::string, long> resident;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    std::string name;
    while (std::getline(smaps, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
            std::istringstream fields(line);
            std::string range, perms, offset, device, inode;
            fields >> range >> perms >> offset >> device >> inode;
            name.clear();
            std::getline(fields >> std::ws, name);
            if (name.empty()) name = "[anonymous]";
        } else if (line.rfind("Rss:", 0) == 0) {
            resident[name] += std::atol(line.c_str() + 4);
        }
    }
    return resident;
}

// The mappings that grew most between two readings.
void printGrowth(const std::map<std::string, long>& before, const std::map<std::string, long>& after) {
    std::vector<std::pair<long, std::string>> growth;
    for (const auto& [name, kb] : after) {
        const auto was = before.find(name);
        const long grown = kb - (was == before.end() ? 0 : was->second);
        if (grown != 0) growth.emplace_back(grown, name);
    }
    std::sort(growth.rbegin(), growth.rend());
    for (std::size_t i = 0; i < growth.size() && i < 12; ++i)
        std::printf("    %+8.2f MB  %s\n", double(growth[i].first) * 1024 / kMB, growth[i].second.c_str());
}

Memory measure() {
    const struct mallinfo2 heap = ::mallinfo2();
    return {statusField("VmRSS"), statusField("RssAnon"), double(heap.uordblks + heap.hblkhd) / kMB,
            double(heap.fordblks) / kMB};
}

// Lets the window paint and settle.
void settle() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

void print(const QString& what, const Memory& m, const Memory& before, double feedMb) {
    const double growth = m.resident - before.resident;
    std::printf(
        "%-30s resident %6.1f MB (%+5.1f MB = %.2fx the feed), anonymous %6.1f; "
        "malloc: in use %+5.1f, kept free %5.1f\n",
        qPrintable(what), m.resident, growth, growth / feedMb, m.anonymous, m.inUse - before.inUse, m.keptFree);
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread exists: the child forks a process with nothing of Qt's in it.
    const Served served = startServer();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double feedMb = double(served.feedBytes) / kMB;

    QTemporaryDir work;
    soramado::StderrMessageSink messages;
    UnwrittenTrafficLog trafficLog;
    soramado::FormEnvironment environment;
    environment.messages = &messages;
    environment.trafficLog = &trafficLog;
    environment.workDir = work.path();
    environment.apiBaseUrl = "https://127.0.0.1:" + std::to_string(served.port);
    environment.feedSettings.extraCaFile = served.caFile;
    environment.vlcInstallDir = [] { return std::string("/usr/lib"); };
    environment.requestQuit = [] {};
    soramado::AppState state;
    soramado::TForm1 window(state, environment);
    window.show();
    settle();

    const std::string_view option = argc > 1 ? std::string_view(argv[1]) : std::string_view();
    const bool byMapping = option == "--mappings";
    // The keyword is in the box, and shown, before "Search" is pressed, as when a user types it.
    auto type = [&window](const char* keyword) {
        window.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentText(QString::fromUtf8(keyword));
        settle();
    };
    auto search = [&window] {
        window.findChild<QPushButton*>(QStringLiteral("Filter"))->click();
        settle();
        return window.findChild<QLabel*>(QStringLiteral("Label8"))->text();
    };
    type(soramado::bench::kMatchingWord);
    const auto mappingsBefore = residentByMapping();
    const Memory before = measure();
    // For a heap profiler: what is allocated now, to set against what is after the search.
    if (option == "--end-before-search") std::_Exit(0);
    const QString listed = search();
    const Memory after = measure();
    const auto mappingsAfter = residentByMapping();
    // For a heap profiler: what is still allocated now is reported as never freed.
    if (option == "--end-after-search") std::_Exit(0);
    type("らじる");
    const QString listedAgain = search();
    const Memory again = measure();
    ::malloc_trim(0);
    const Memory trimmed = measure();

    std::printf("feed: %.2f MB, 20000 corners; platform %s\n", feedMb, qPrintable(QApplication::platformName()));
    std::printf("%-30s resident %6.1f MB, anonymous %6.1f; malloc: in use %5.1f, kept free %5.1f\n",
                "window shown:", before.resident, before.anonymous, before.inUse, before.keptFree);
    print(QStringLiteral("fetched, %1 series listed:").arg(listed), after, before, feedMb);
    print(QStringLiteral("searched again, %1 listed:").arg(listedAgain), again, before, feedMb);
    print(QStringLiteral("after malloc_trim(0):"), trimmed, before, feedMb);
    if (byMapping) {
        std::printf("what grew in the first search, by mapping:\n");
        printGrowth(mappingsBefore, mappingsAfter);
    }
    // Anonymous pages are the window's own; the rest are pages of files (libraries' code, fonts)
    // first read by the fetch or for the titles shown, which other processes share.
    const double growth = after.resident - before.resident;
    const double own = after.anonymous - before.anonymous;
    std::printf(
        "growth after the first search: %.2fx the feed (goal at most 2x): %.1f MB of the window's own "
        "(%.2fx the feed), %.1f MB of files\n",
        growth / feedMb, own, own / feedMb, growth - own);
    return listed == QStringLiteral("400") ? 0 : 1;
}
