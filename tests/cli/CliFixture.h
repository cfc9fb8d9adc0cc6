#pragma once

#include "CatalogueHomeFixture.h"
#include "cli/CliContext.h"

#include <QDateTime>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace soramado::test {

// The settings a test runs the command line with, and the seams the entry sets besides them.
struct CliSetup : AppSettings {
    QDateTime fixedNow;  // SORAMADO_TEST_NOW; invalid: the system clock
    std::chrono::milliseconds lockWait{std::chrono::seconds{60}};
    // What systemd says of the timer's next run; null: not asked.
    std::function<std::optional<QDateTime>()> timerNextRun;
};

struct CliResult {
    int code = -1;
    std::string out;
    std::string err;
};

// soramado-cli run in this process against a loopback catalogue, with its own subscriptions,
// library and music folder in a temporary home (CatalogueHomeFixture).
class CliFixture : public CatalogueHomeFixture {
protected:
    CliSetup settings() const;
    CliResult cli(const std::vector<std::string>& args, const std::atomic_bool* stop = nullptr) const {
        return cliWith(settings(), args, stop);
    }
    static CliResult cliWith(CliSetup setup, const std::vector<std::string>& args,
                             const std::atomic_bool* stop = nullptr);
};

}  // namespace soramado::test
