#include "democatalogue/StopSignals.h"

#include <pthread.h>

#include <ctime>

namespace soramado::demo {

StopSignals::StopSignals() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    // A shell starts background jobs with SIGINT ignored, and an ignored signal may be
    // dropped before sigwait sees it. (signal fails only for a number that is no signal.)
    (void)signal(SIGINT, SIG_DFL);
    (void)signal(SIGTERM, SIG_DFL);
    pthread_sigmask(SIG_BLOCK, &set_, &previous_);
}

StopSignals::~StopSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

bool StopSignals::pending() {
    if (stopped_.load()) return true;
    const timespec now{0, 0};
    if (sigtimedwait(&set_, nullptr, &now) > 0) stopped_.store(true);
    return stopped_.load();
}

int StopSignals::wait() {
    if (stopped_.load()) return SIGTERM;
    int signal = 0;
    while (sigwait(&set_, &signal) != 0) {
    }
    stopped_.store(true);
    return signal;
}

}  // namespace soramado::demo
