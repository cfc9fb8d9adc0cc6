#pragma once

#include "common/MessageSink.h"

namespace soramado {

// Writes messages to standard error instead of showing boxes, one line each, so that an
// unattended run (scripts, CI) never waits for a click. Chosen with SORAMADO_MESSAGES=stderr.
class StderrMessageSink : public MessageSink {
public:
    void showMessage(const QString& text) override;
    void showError(const QString& text) override;
};

}  // namespace soramado
