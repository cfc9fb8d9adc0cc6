/*
 * AppError keeps its message as runtime_error's UTF-8 text; messageOf decodes any exception's
 * what() from UTF-8.
 */
#include "common/AppError.h"

namespace soramado {

AppError::AppError(ErrorKind kind, const QString& message, QString reason)
    : std::runtime_error(message.toStdString()), kind_(kind), reason_(std::move(reason)) {}

QString messageOf(const std::exception& error) { return QString::fromUtf8(error.what()); }

}  // namespace soramado
