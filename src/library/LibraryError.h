#pragma once

#include "common/AppError.h"

namespace soramado {

// The record of what was caught, the watch lock or the subscriptions file cannot be used as
// it is. The message names the file and says what was found; the file is left untouched.
// `damaged()`: the library file is damaged or not a database at all, rather than locked,
// foreign, newer or unwritable.
class LibraryError : public AppError {
public:
    explicit LibraryError(const QString& message, bool damaged = false)
        : AppError(ErrorKind::LibraryError, message), damaged_(damaged) {}

    bool damaged() const noexcept { return damaged_; }

private:
    bool damaged_;
};

}  // namespace soramado
