/*
 * Writes each message or error as one line on standard error, after "message:" or "error:", passed
 * through withVisibleControls, and flushes at once.
 */
#include "app/StderrMessageSink.h"

#include "common/TerminalText.h"

#include <cstdio>

namespace soramado {

void StderrMessageSink::showMessage(const QString& text) {
    std::fprintf(stderr, "message: %s\n", withVisibleControls(text).toUtf8().constData());
    std::fflush(stderr);
}

void StderrMessageSink::showError(const QString& text) {
    std::fprintf(stderr, "error: %s\n", withVisibleControls(text).toUtf8().constData());
    std::fflush(stderr);
}

}  // namespace soramado
