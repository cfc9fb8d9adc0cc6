#pragma once

#include "common/MessageSink.h"

#include <QStringList>

namespace soramado::testing {

// Records what would have been shown, so a test can read the texts instead of a modal box
// blocking it.
class RecordingMessageSink : public MessageSink {
public:
    void showMessage(const QString& text) override { messages.append(text); }
    void showError(const QString& text) override { errors.append(text); }

    QStringList messages;
    QStringList errors;
};

}  // namespace soramado::testing
