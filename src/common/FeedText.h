#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace soramado {

// UTF-8 text that has passed strict validation, stored with spare bytes past its end so that
// the JSON parser can read it in place: a kept feed is parsed again on every search without
// being copied. The bytes never change once stored, so copies share them: a copy is a second
// view of the same feed, not a second feed in memory.
class FeedText {
public:
    // The JSON parser reads up to this many bytes past the end of its input.
    static constexpr std::size_t kPadding = 64;

    FeedText() = default;
    // `utf8` must already be valid UTF-8; FeedText only stores it.
    explicit FeedText(std::string_view utf8);
    // Takes the bytes over without a copy when `utf8` already has room for the padding.
    explicit FeedText(std::string&& utf8);

    std::string_view view() const noexcept { return bytes_ ? std::string_view(*bytes_) : std::string_view(); }
    const char* data() const noexcept { return bytes_ ? bytes_->data() : ""; }
    std::size_t size() const noexcept { return bytes_ ? bytes_->size() : 0; }
    // At least size() + kPadding, except for a FeedText that was never given text.
    std::size_t capacity() const noexcept { return bytes_ ? bytes_->capacity() : 0; }
    bool empty() const noexcept { return size() == 0; }
    // Whether the two are views of the same stored text (not merely of equal text).
    bool sharesBytesWith(const FeedText& other) const noexcept { return bytes_ == other.bytes_; }

private:
    std::shared_ptr<const std::string> bytes_;
};

}  // namespace soramado
