#include "common/FeedText.h"

namespace soramado {

FeedText::FeedText(std::string_view utf8) {
    bytes_.reserve(utf8.size() + kPadding);
    bytes_.assign(utf8);
}

FeedText::FeedText(std::string&& utf8) : bytes_(std::move(utf8)) { bytes_.reserve(bytes_.size() + kPadding); }

FeedText& FeedText::operator=(const FeedText& other) {
    if (this != &other) *this = FeedText(other.view());
    return *this;
}

}  // namespace soramado
