/*
 * Finds the directory of the library that holds a given address by asking dladdr, then appends
 * lines to a file there or checks whether a file exists there. If no path is found, or the path
 * has no slash, the current directory is used instead.
 */
#include "StubCallLog.h"

#include <dlfcn.h>

#include <fstream>
#include <string>

namespace stubvlc {
namespace {

std::string directoryOf(const void* anchor) {
    Dl_info info{};
    if (dladdr(anchor, &info) == 0 || info.dli_fname == nullptr) return ".";
    const std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

void appendCall(const void* anchor, const char* line) {
    std::ofstream log(directoryOf(anchor) + "/calls.log", std::ios::app);
    log << line << '\n';
}

bool directoryHasFile(const void* anchor, const char* file) {
    return std::ifstream(directoryOf(anchor) + "/" + file).good();
}

}  // namespace stubvlc
