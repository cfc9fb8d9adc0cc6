// Holds what a second watch run would hold, so that tests can meet it from another process:
//   soramado_library_holder lock PATH    the WatchLock on PATH
//   soramado_library_holder write PATH   a write transaction on the SQLite file PATH
// Prints "held" once it holds, then keeps it until stdin closes (or 60 s pass).

#include "library/WatchLock.h"

#include <poll.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

void waitForStdinToClose() {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    char buffer[64];
    while (::poll(&in, 1, 60000) > 0) {
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) return;
    }
}

void sayHeld() {
    std::fputs("held\n", stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: soramado_library_holder lock|write PATH\n", stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "lock") == 0) {
        soramado::WatchLock lock(QString::fromLocal8Bit(argv[2]));
        if (!lock.tryAcquire()) {
            std::fputs("busy\n", stdout);
            return 3;
        }
        sayHeld();
        waitForStdinToClose();
        return 0;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    sayHeld();
    waitForStdinToClose();
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}
