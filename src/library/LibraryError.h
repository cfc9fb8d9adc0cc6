#pragma once

#include "common/AppError.h"

namespace soramado {

// The record of what was caught, the watch lock or the subscriptions file cannot be used as
// it is. The message names the file and says what was found; the file is left untouched.
class LibraryError : public AppError {
public:
    explicit LibraryError(const QString& message) : AppError(ErrorKind::LibraryError, message) {}
};

}  // namespace soramado
