/*
 * The message is always the kind's name, so reports show only that. The library's own text and
 * errno are kept apart.
 */
#include "feed/FeedRequestError.h"

namespace soramado {

FeedRequestError::FeedRequestError(ErrorKind kind, QString detail, int osError)
    : AppError(kind, QString::fromUtf8(errorKindName(kind).data(), static_cast<qsizetype>(errorKindName(kind).size()))),
      detail_(std::move(detail)), osError_(osError) {}

// A stop carries IdException with detail "stopped".
FeedStopped::FeedStopped() : FeedRequestError(ErrorKind::IdException, QStringLiteral("stopped")) {}

}  // namespace soramado
