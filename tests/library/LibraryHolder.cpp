// Holds what a second watch run would hold, so that tests can meet it from another process:
//   soramado_library_holder lock PATH         the WatchLock on PATH
//   soramado_library_holder write PATH [MS]   a write transaction on the SQLite file PATH
//   soramado_library_holder open PATH         nothing: opens the library PATH once stdin closes
// lock and write print "held" once they hold, then keep it until stdin closes (or MS
// milliseconds pass, 60 s at most). open prints "ready", then "opened" or why it could not
// open, and exits 0 only when it opened.

#include "library/Library.h"
#include "library/WatchLock.h"

#include <poll.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void waitForStdinToClose(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    pollfd in{STDIN_FILENO, POLLIN, 0};
    char buffer[64];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&in, 1, static_cast<int>(left.count())) <= 0) return;
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) return;
    }
}

void say(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace std::chrono_literals;
    if (argc < 3 || argc > 4) {
        std::fputs("usage: soramado_library_holder lock|write|open PATH [MS]\n", stderr);
        return 2;
    }
    const auto limit = argc == 4 ? std::chrono::milliseconds(std::atoi(argv[3])) : 60000ms;
    if (std::strcmp(argv[1], "lock") == 0) {
        soramado::WatchLock lock(QString::fromLocal8Bit(argv[2]));
        if (!lock.tryAcquire()) {
            say("busy");
            return 3;
        }
        say("held");
        waitForStdinToClose(limit);
        return 0;
    }
    if (std::strcmp(argv[1], "open") == 0) {
        say("ready");
        waitForStdinToClose(limit);
        try {
            soramado::LibraryOptions options;
            options.busyTimeout = 10s;
            soramado::Library::open(QString::fromLocal8Bit(argv[2]), options);
        } catch (const soramado::LibraryError& error) {
            say(error.message().toLocal8Bit().constData());
            return 1;
        }
        say("opened");
        return 0;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    say("held");
    waitForStdinToClose(limit);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}
