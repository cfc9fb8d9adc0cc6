#pragma once

#include <string>
#include <vector>

namespace soramado {

// The file whose presence in a directory means libvlc is installed there.
inline constexpr const char* kLibVlcFileName = "libvlc.so.5";
inline constexpr const char* kLibVlcCoreFileName = "libvlccore.so.9";

// The directories searched for libvlc, in order: the build's multiarch library directory,
// then /usr/lib64, /usr/lib and /usr/local/lib.
std::vector<std::string> defaultVlcSearchDirs();

// VLC's library directory, or empty text when VLC is absent: the first of `searchDirs` that
// holds libvlc.so.5. (A front end lets SORAMADO_VLC_DIR name it instead.)
std::string ReadVlcInstallDir(const std::vector<std::string>& searchDirs = defaultVlcSearchDirs());

}  // namespace soramado
