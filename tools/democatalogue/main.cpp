// soramado-demo-catalogue: a made-up radio catalogue on 127.0.0.1 for trying soramado
// without the broadcaster: the feed API over HTTPS with its own CA, streams as HLS over HTTP.
#include "democatalogue/ApiRoutes.h"
#include "democatalogue/ClipStore.h"
#include "democatalogue/DemoCatalogue.h"
#include "democatalogue/DemoClips.h"
#include "democatalogue/DemoOptions.h"
#include "democatalogue/DemoPki.h"
#include "democatalogue/StopSignals.h"
#include "loopback/LoopbackServer.h"
#include "loopback/ServeDirectory.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>

namespace {

using namespace soramado;

std::unique_ptr<loopback::LoopbackServer> listen(const char* what, loopback::LoopbackServer::Handler handler,
                                                 loopback::ServerOptions options, const char* option) {
    const auto port = options.port;
    try {
        return std::make_unique<loopback::LoopbackServer>(std::move(handler), std::move(options));
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("cannot serve the ") + what + " on 127.0.0.1:" + std::to_string(port) +
                                 " (" + error.what() + "); pick another port with " + option + " (0 = any)");
    }
}

int run(const demo::DemoOptions& options, demo::StopSignals& signals) {
    namespace fs = std::filesystem;
    // New directories and files are private (umask 077 in main): the data directory holds a
    // private key. An existing directory given with --data-dir keeps its own permissions.
    fs::create_directories(options.dataDir);

    const auto pki = demo::ensureDemoPki(options.dataDir / "pki");
    const fs::path streamsDir = options.dataDir / "streams";
    fs::create_directories(streamsDir);
    loopback::ServerOptions streamOptions;
    streamOptions.port = options.streamPort;
    const auto streams = listen("streams", loopback::serveDirectory(streamsDir), streamOptions, "--stream-port");

    loopback::ServerOptions apiOptions;
    apiOptions.port = options.apiPort;
    apiOptions.tls = pki.server;
    const std::string streamBase = streams->baseUrl();
    const auto api = listen("API", demo::apiHandler([streamBase] {
                                const auto now =
                                    std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
                                return demo::DemoCatalogue(now, streamBase);
                            }),
                            apiOptions, "--api-port");

    // The ports are taken before the audio is made, so that a busy port fails at once;
    // nobody knows these ports before the readiness line when they were 0.
    demo::ClipStore clips(streamsDir);
    bool missing = false;
    for (const auto& clip : demo::demoClips()) missing = missing || !clips.isReady(clip);
    if (missing) std::cerr << "soramado-demo-catalogue: making the demo audio in " << clips.directory() << "\n";
    clips.ensure(
        demo::demoClips(), [&] { return signals.pending(); },
        [](const std::string& note) { std::cerr << "soramado-demo-catalogue: " << note << "\n"; });
    if (signals.pending()) return 0;

    std::cout << "soramado-demo-catalogue ready: api=" << api->baseUrl() << " ca=" << pki.caFile.string()
              << " streams=" << streamBase << std::endl;
    signals.wait();
    std::cerr << "soramado-demo-catalogue: stopping\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread starts, so that every thread leaves the stop signals to `wait`.
    demo::StopSignals signals;
    umask(077);
    try {
        const auto options =
            demo::parseDemoOptions(std::vector<std::string>(argv + 1, argv + argc), [](const std::string& name) {
                const char* value = std::getenv(name.c_str());
                return value ? std::optional<std::string>(value) : std::nullopt;
            });
        if (options.help) {
            std::cout << demo::demoUsage();
            return 0;
        }
        return run(options, signals);
    } catch (const demo::UsageError& error) {
        std::cerr << "soramado-demo-catalogue: " << error.what() << "\n\n" << demo::demoUsage();
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "soramado-demo-catalogue: " << error.what() << "\n";
        return 1;
    }
}
