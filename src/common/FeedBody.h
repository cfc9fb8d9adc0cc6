#pragma once

#include "common/FeedText.h"

#include <string_view>

namespace soramado {

// An answer body as feed text: a leading UTF-8 mark passed over, the rest strict UTF-8,
// every CR and LF taken out and everything else kept. Throws AppError "EEncodingError"
// with the decoding message when the bytes are not UTF-8.
FeedText feedTextFromBody(std::string_view body);

}  // namespace soramado
