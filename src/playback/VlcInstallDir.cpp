#include "playback/VlcInstallDir.h"

#include <filesystem>

namespace soramado {

std::vector<std::string> defaultVlcSearchDirs() {
    std::vector<std::string> dirs{SORAMADO_MULTIARCH_LIBDIR, "/usr/lib64", "/usr/lib", "/usr/local/lib"};
    // A build whose libdir is plain "lib" would name /usr/lib twice; once is enough.
    for (std::size_t i = 1; i < dirs.size(); ++i)
        if (dirs[i] == dirs[0]) dirs.erase(dirs.begin() + static_cast<std::ptrdiff_t>(i--));
    return dirs;
}

std::string ReadVlcInstallDir(const std::vector<std::string>& searchDirs) {
    for (const auto& dir : searchDirs) {
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::path(dir) / kLibVlcFileName, ec)) return dir;
    }
    return {};
}

}  // namespace soramado
