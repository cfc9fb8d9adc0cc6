/*
 * Runs soramado-cli's entry point inside the test process and captures what it writes. settings()
 * points the API and CA file at the loopback catalogue and puts subscriptions, library and music
 * in the temporary home. cliWith copies the test seams into a CliContext, builds argv and returns
 * the exit code and both streams.
 */
#include "CliFixture.h"

#include "cli/CliApp.h"

#include <sstream>

namespace soramado::test {

CliSetup CliFixture::settings() const {
    CliSetup s;
    s.apiBaseUrl = catalogue->apiBaseUrl();
    s.feedSettings.extraCaFile = catalogue->caFile();
    // The 5000 ms connect and read timeouts bound how long one call to the loopback catalogue can
    // wait.
    s.feedSettings.connectTimeout = std::chrono::milliseconds(5000);
    s.feedSettings.readTimeout = std::chrono::milliseconds(5000);
    s.ffmpegPath = QStringLiteral("/usr/bin/ffmpeg");
    s.ffprobePath = QStringLiteral("/usr/bin/ffprobe");
    s.subscriptionsPath = subscriptionsPath();
    s.libraryPath = libraryPath();
    s.musicDir = musicDir();
    s.lockWait = std::chrono::seconds(60);
    return s;
}

CliResult CliFixture::cliWith(CliSetup setup, const std::vector<std::string>& args, const std::atomic_bool* stop) {
    std::ostringstream out;
    std::ostringstream err;
    cli::CliContext context{setup, out, err};
    context.stop = stop;
    context.fixedNow = setup.fixedNow;
    context.lockWait = setup.lockWait;
    context.timerNextRun = setup.timerNextRun;
    // argv[0] is the program name, so the test's args become argv[1] onwards. The pointers stay
    // valid because args outlives runCli.
    std::vector<const char*> argv{"soramado-cli"};
    for (const auto& arg : args) argv.push_back(arg.c_str());
    CliResult result;
    result.code = cli::runCli(static_cast<int>(argv.size()), argv.data(), context);
    result.out = out.str();
    result.err = err.str();
    return result;
}

}  // namespace soramado::test
