#include "common/AppError.h"

namespace soramado {

AppError::AppError(std::string kind, const QString& message)
    : std::runtime_error(message.toStdString()), kind_(std::move(kind)) {}

QString messageOf(const std::exception& error) { return QString::fromUtf8(error.what()); }

}  // namespace soramado
