#pragma once

#include "common/AppError.h"

#include <QString>

#include <string>

namespace soramado {

// A failed feed request. kindName() is the name the window shows, alone ("EIdSocketError");
// the message is that name too, so no report of the window can show more. detail() keeps the
// client library's own words and osError() the socket layer's errno (0 when there was none),
// from which the command line words what happened.
class FeedRequestError : public AppError {
public:
    FeedRequestError(ErrorKind kind, QString detail, int osError = 0);

    const QString& detail() const noexcept { return detail_; }
    int osError() const noexcept { return osError_; }

private:
    QString detail_;
    int osError_;
};

// A request given up on the caller's stop (FeedClientSettings::stop), not a failure of the
// server's.
class FeedStopped : public FeedRequestError {
public:
    FeedStopped();
};

}  // namespace soramado
