#pragma once

#include "common/AppError.h"

#include <optional>
#include <vector>

namespace soramado {

// What a walk over kept feed text gives: the rows in feed order and, when the walk ended
// early, the error that ended it. The rows read before an error stay, so that a caller can
// show them and then report the error.
template <typename Row>
struct WalkResult {
    std::vector<Row> rows;
    std::optional<AppError> error;
};

}  // namespace soramado
