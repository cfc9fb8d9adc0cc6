#include "common/FeedBody.h"

#include "common/AppError.h"
#include "common/TextDecoding.h"

#include <algorithm>
#include <string>

namespace soramado {

FeedText feedTextFromBody(std::string_view body) {
    body = text::skipUtf8Bom(body);
    if (!text::isValidUtf8(body))
        throw AppError(ErrorKind::EncodingError, text::invalidUtf8Message(), QStringLiteral("the answer is not UTF-8"));
    // CR and LF are single bytes that never occur inside a multi-byte sequence, so taking
    // them out of valid UTF-8 leaves valid UTF-8.
    std::string joined;
    joined.reserve(body.size() + FeedText::kPadding);
    std::copy_if(body.begin(), body.end(), std::back_inserter(joined), [](char c) { return c != '\r' && c != '\n'; });
    return FeedText(std::move(joined));
}

}  // namespace soramado
