#pragma once

#include <QString>

namespace soramado {

// Where the program's messages go: modal boxes in the application, a recorder in tests.
class MessageSink {
public:
    virtual ~MessageSink() = default;

    // A plain message with one OK button; returns when the user has closed it.
    virtual void showMessage(const QString& text) = 0;

    // The default error report: an error box titled with the application's name.
    virtual void showError(const QString& text) = 0;
};

}  // namespace soramado
