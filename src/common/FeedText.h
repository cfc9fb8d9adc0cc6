#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace soramado {

// UTF-8 text that has passed strict validation, stored with spare bytes past its end so that
// the JSON parser can read it in place: a kept feed is parsed again on every search without
// being copied.
class FeedText {
public:
    // The JSON parser reads up to this many bytes past the end of its input.
    static constexpr std::size_t kPadding = 64;

    FeedText() = default;
    // `utf8` must already be valid UTF-8; FeedText only stores it.
    explicit FeedText(std::string_view utf8);
    // Takes the bytes over without a copy when `utf8` already has room for the padding.
    explicit FeedText(std::string&& utf8);
    // A plain std::string copy would not keep the spare bytes.
    FeedText(const FeedText& other) : FeedText(other.view()) {}
    FeedText& operator=(const FeedText& other);
    FeedText(FeedText&&) noexcept = default;
    FeedText& operator=(FeedText&&) noexcept = default;

    std::string_view view() const noexcept { return {bytes_.data(), bytes_.size()}; }
    const char* data() const noexcept { return bytes_.data(); }
    std::size_t size() const noexcept { return bytes_.size(); }
    // At least size() + kPadding.
    std::size_t capacity() const noexcept { return bytes_.capacity(); }
    bool empty() const noexcept { return bytes_.empty(); }

private:
    std::string bytes_;
};

}  // namespace soramado
