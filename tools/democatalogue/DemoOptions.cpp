/*
 * Turns the demo's command line into DemoOptions. Each argument must be --help, -h or one of three
 * valued options, and values may follow '=' or come as the next argument. When no --data-dir is
 * given, the data directory falls back to the XDG cache directory or ~/.cache. Wrong input throws
 * UsageError with a message meant for the user.
 */
#include "democatalogue/DemoOptions.h"

#include <charconv>

namespace soramado::demo {

namespace {

std::uint16_t parsePort(const std::string& option, const std::string& text) {
    unsigned value = 0;
    // from_chars must consume the whole text, so "80x", " 80" and "-1" are rejected, while port 0
    // is accepted.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 65535)
        throw UsageError(option + " wants a port number from 0 to 65535, not \"" + text + "\"");
    return static_cast<std::uint16_t>(value);
}

std::filesystem::path defaultDataDir(const EnvironmentLookup& environment) {
    // XDG base directories: a relative XDG_CACHE_HOME is to be ignored.
    if (const auto cache = environment("XDG_CACHE_HOME"); cache && std::filesystem::path(*cache).is_absolute())
        return std::filesystem::path(*cache) / "soramado" / "demo";
    if (const auto home = environment("HOME"); home && std::filesystem::path(*home).is_absolute())
        return std::filesystem::path(*home) / ".cache" / "soramado" / "demo";
    throw UsageError("neither XDG_CACHE_HOME nor HOME is set to an absolute path; give --data-dir");
}

}  // namespace

DemoOptions parseDemoOptions(const std::vector<std::string>& args, const EnvironmentLookup& environment) {
    DemoOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Only arguments starting with "--" are split at the first '=', so "--api-port=0" yields a
        // name and a value, while "-h=1" stays unknown.
        if (const auto equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (name != "--api-port" && name != "--stream-port" && name != "--data-dir")
            throw UsageError("unknown option \"" + args[i] + "\"");
        if (!value) {
            if (i + 1 == args.size()) throw UsageError(name + " needs a value");
            // The next argument is taken as the value even when it looks like an option. A
            // repeated option keeps its last value.
            value = args[++i];
        }
        if (name == "--api-port") options.apiPort = parsePort(name, *value);
        if (name == "--stream-port") options.streamPort = parsePort(name, *value);
        if (name == "--data-dir") {
            if (value->empty()) throw UsageError("--data-dir needs a directory");
            // The path is resolved against the current directory at parse time.
            options.dataDir = std::filesystem::absolute(*value);
        }
    }
    // With --help no default is looked up, so help works even when neither variable is set.
    if (options.dataDir.empty() && !options.help) options.dataDir = defaultDataDir(environment);
    return options;
}

std::string demoUsage() {
    return "Usage: soramado-demo-catalogue [--api-port N] [--stream-port N] [--data-dir DIR]\n"
           "Serves a made-up radio catalogue on 127.0.0.1 for soramado: the feed API over HTTPS\n"
           "(default port 8443) and its audio streams as HLS over HTTP (default port 8080).\n"
           "Port 0 takes any free port. Certificates and audio are kept in DIR (default\n"
           "$XDG_CACHE_HOME/soramado/demo, else ~/.cache/soramado/demo) and reused.\n"
           "When ready it prints one line:\n"
           "  soramado-demo-catalogue ready: api=URL ca=FILE streams=URL\n"
           "and serves until SIGINT or SIGTERM.\n";
}

}  // namespace soramado::demo
