#pragma once

#include <QString>

#include <stdexcept>
#include <string>

namespace soramado {

// A failure that ends the handler it happens in. `kind` is the error's class name in the
// manner users of the original program know ("EInvalidCast", "EIdSocketError"); feed
// failures show the kind alone, everything else shows the message.
class AppError : public std::runtime_error {
public:
    AppError(std::string kind, const QString& message);

    const std::string& kind() const noexcept { return kind_; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    std::string kind_;
};

// The text every report shows for an exception that left a handler.
QString messageOf(const std::exception& error);

}  // namespace soramado
