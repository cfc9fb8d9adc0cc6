#pragma once

#include "common/ErrorKind.h"

#include <QString>

#include <stdexcept>
#include <string>

namespace soramado {

// A failure that ends the handler it happens in. Code branches on kind(); kindName() is the
// error's class name in the manner users of the original program know ("EInvalidCast",
// "EIdSocketError"). The window shows feed failures by that name alone and everything else
// by its message; the command line words its own message from the kind.
class AppError : public std::runtime_error {
public:
    // `reason`: what went wrong in plain English, when `message` is in the window's words.
    AppError(ErrorKind kind, const QString& message, QString reason = QString());

    ErrorKind kind() const noexcept { return kind_; }
    std::string kindName() const { return std::string(errorKindName(kind_)); }
    QString message() const { return QString::fromUtf8(what()); }
    // The English reason, else the message.
    QString reason() const { return reason_.isEmpty() ? message() : reason_; }

private:
    ErrorKind kind_;
    QString reason_;
};

// The text every report shows for an exception that left a handler.
QString messageOf(const std::exception& error);

}  // namespace soramado
