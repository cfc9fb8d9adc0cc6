/*
 * Stores validated feed bytes in a shared, immutable string whose capacity leaves room for the
 * parser's padding.
 */
#include "common/FeedText.h"

namespace soramado {

namespace {

std::shared_ptr<const std::string> padded(std::string bytes) {
    // Without spare room this reallocates; with enough room the bytes stay where they are.
    bytes.reserve(bytes.size() + FeedText::kPadding);
    return std::make_shared<const std::string>(std::move(bytes));
}

}  // namespace

FeedText::FeedText(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size() + kPadding);  // one allocation: padded() then has room
    bytes.assign(utf8);
    bytes_ = padded(std::move(bytes));
}

FeedText::FeedText(std::string&& utf8) : bytes_(padded(std::move(utf8))) {}

}  // namespace soramado
