// Stand-in for ffmpeg and ffplay: writes what it was started with to the file named by
// ARGV_DUMP_FILE, as NUL-terminated entries: "stdin:null" or "stdin:other", "cwd:<dir>",
// then every argument after the program name.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool stdinIsDevNull() {
    struct stat in {
    }, null{};
    return fstat(STDIN_FILENO, &in) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(in.st_mode) &&
           in.st_rdev == null.st_rdev;
}

}  // namespace

int main(int argc, char** argv) {
    const char* target = std::getenv("ARGV_DUMP_FILE");
    if (target == nullptr) return 2;
    std::FILE* out = std::fopen(target, "wb");
    if (out == nullptr) return 2;
    const std::string input = stdinIsDevNull() ? "stdin:null" : "stdin:other";
    std::fwrite(input.c_str(), 1, input.size() + 1, out);
    char cwd[4096];
    const std::string dir = std::string("cwd:") + (getcwd(cwd, sizeof cwd) != nullptr ? cwd : "?");
    std::fwrite(dir.c_str(), 1, dir.size() + 1, out);
    for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::string(argv[i]).size() + 1, out);
    return std::fclose(out) == 0 ? 0 : 2;
}
