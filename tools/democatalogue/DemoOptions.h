#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace soramado::demo {

struct DemoOptions {
    std::uint16_t apiPort = 8443;
    std::uint16_t streamPort = 8080;
    std::filesystem::path dataDir;
    bool help = false;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using EnvironmentLookup = std::function<std::optional<std::string>(const std::string&)>;

// Reads the command line (without the program name). The data directory defaults to
// $XDG_CACHE_HOME/soramado/demo, else ~/.cache/soramado/demo. Throws UsageError.
DemoOptions parseDemoOptions(const std::vector<std::string>& args, const EnvironmentLookup& environment);

std::string demoUsage();

}  // namespace soramado::demo
