#pragma once

#include "common/MessageSink.h"

namespace soramado {

// Modal boxes over the main window (over the active window before it is shown), in plain
// text: an information box with one OK button for messages, a critical box titled with the
// application's name for the error report.
class QtMessageSink : public MessageSink {
public:
    void showMessage(const QString& text) override;
    void showError(const QString& text) override;
};

}  // namespace soramado
