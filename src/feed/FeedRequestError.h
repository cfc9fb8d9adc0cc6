#pragma once

#include "common/AppError.h"

#include <QString>

#include <string>

namespace soramado {

// A failed feed request. kind() is the name users are shown, alone ("EIdSocketError");
// the message is that name too, so no report can show more. detail() keeps the client
// library's own words for diagnostics.
class FeedRequestError : public AppError {
public:
    FeedRequestError(std::string kind, QString detail);

    const QString& detail() const noexcept { return detail_; }

private:
    QString detail_;
};

}  // namespace soramado
