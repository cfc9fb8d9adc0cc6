#pragma once

#include <QString>

#include <chrono>
#include <memory>

namespace soramado {

// Asks logind (org.freedesktop.login1.Manager.Inhibit on the system bus at `busAddress`) to
// delay sleep while a recording runs: "sleep" in "delay" mode, so that a suspend waits a few
// seconds for the lock to go, and is never refused. What comes back holds logind's descriptor;
// dropping it lets the machine sleep again. No bus, no logind or a refusal: nothing is held
// (a null pointer) and the recording goes on all the same. Each call to the bus waits at most
// `callLimit`.
std::shared_ptr<void> inhibitSleep(const QString& busAddress, const QString& why,
                                   std::chrono::milliseconds callLimit = std::chrono::seconds{2});

}  // namespace soramado
