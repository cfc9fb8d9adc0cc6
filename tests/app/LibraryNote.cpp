// Writes the library from a process of its own, as a run of soramado-cli would while the
// window shows it:
//   soramado_library_note PATH ID SERIES TITLE   notes the episode as seen (due)
// Exits 0 once written; 1 with the reason on standard error otherwise.

#include "common/AppError.h"
#include "library/Library.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: soramado_library_note PATH ID SERIES TITLE\n", stderr);
        return 2;
    }
    try {
        soramado::Library library = soramado::Library::open(QString::fromLocal8Bit(argv[1]));
        soramado::EpisodeInfo info;
        info.id = QString::fromUtf8(argv[2]);
        info.seriesTitle = QString::fromUtf8(argv[3]);
        info.episodeTitle = QString::fromUtf8(argv[4]);
        library.noteSeen(info);
    } catch (const soramado::AppError& error) {
        std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
