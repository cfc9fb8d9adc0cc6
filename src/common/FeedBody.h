#pragma once

#include "common/FeedText.h"

#include <string>
#include <string_view>

namespace soramado {

// An answer body as feed text: a leading UTF-8 mark passed over, the rest strict UTF-8,
// every CR and LF taken out and everything else kept. Throws AppError "EEncodingError"
// with the decoding message when the bytes are not UTF-8.
FeedText feedTextFromBody(std::string_view body);

// The same, taking the body over: its bytes are changed where they are and kept as the text,
// so a feed is never held twice (with room for the parser's padding, they are not copied at all).
FeedText feedTextFromBody(std::string&& body);

}  // namespace soramado
