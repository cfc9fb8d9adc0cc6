/*
 * Builds RecorderError with its kind, storing the message as the std::runtime_error text.
 */
#include "recorder/RecorderError.h"

#include <utility>

namespace soramado {

RecorderError::RecorderError(RecorderErrorKind kind, const QString& message)
    : std::runtime_error(message.toStdString()), kind_(kind) {}

// This constructor always gives CatalogueUnreadable, carrying the feed address and what was
// thrown.
RecorderError::RecorderError(std::string url, std::exception_ptr cause, const QString& message)
    : std::runtime_error(message.toStdString()), kind_(RecorderErrorKind::CatalogueUnreadable), url_(std::move(url)),
      cause_(std::move(cause)) {}

}  // namespace soramado
