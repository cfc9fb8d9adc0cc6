#include "feed/FeedRequestError.h"

namespace soramado {

FeedRequestError::FeedRequestError(const std::string& kind, QString detail)
    : AppError(kind, QString::fromStdString(kind)), detail_(std::move(detail)) {}

}  // namespace soramado
