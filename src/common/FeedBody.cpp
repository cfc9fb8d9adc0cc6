#include "common/FeedBody.h"

#include "common/AppError.h"
#include "common/TextDecoding.h"

#include <algorithm>
#include <string>

namespace soramado {

FeedText feedTextFromBody(std::string_view body) {
    std::string bytes;
    bytes.reserve(body.size() + FeedText::kPadding);  // one allocation: FeedText then has room
    bytes.assign(body);
    return feedTextFromBody(std::move(bytes));
}

FeedText feedTextFromBody(std::string&& body) {
    const std::size_t mark = body.size() - text::skipUtf8Bom(body).size();
    if (!text::isValidUtf8(std::string_view(body).substr(mark)))
        throw AppError(ErrorKind::EncodingError, text::invalidUtf8Message(), QStringLiteral("the answer is not UTF-8"));
    // CR and LF are single bytes that never occur inside a multi-byte sequence, so taking
    // them out of valid UTF-8 leaves valid UTF-8.
    body.erase(0, mark);
    body.erase(std::remove_if(body.begin(), body.end(), [](char c) { return c == '\r' || c == '\n'; }), body.end());
    return FeedText(std::move(body));
}

}  // namespace soramado
