// An answer body as feed text: strict UTF-8, one leading mark passed over, CR and LF removed.
#include "FuzzCheck.h"
#include "common/FeedBody.h"
#include "common/TextDecoding.h"

#include <algorithm>

using namespace soramado;
using namespace soramado::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const std::string_view content = withoutUtf8Bom(body);

    FeedText feed;
    const std::string kind = runExpecting({"EEncodingError"}, [&] { feed = feedTextFromBody(body); });
    check(kind.empty() == isStrictUtf8(content), "body decoding disagrees with the UTF-8 rules");
    if (!kind.empty()) return 0;

    std::string expected(content);
    std::erase_if(expected, [](char c) { return c == '\r' || c == '\n'; });
    check(feed.view() == expected, "feed text is not the body without CR and LF");
    check(feed.view().find_first_of("\r\n") == std::string_view::npos, "feed text holds a line break");
    check(isStrictUtf8(feed.view()), "feed text is not UTF-8");
    check(feed.capacity() >= feed.size() + FeedText::kPadding, "feed text lacks the parser's padding");
    // A copy keeps the padding too: kept feeds are copied into the application state.
    const FeedText copy = feed;
    check(copy.view() == feed.view() && copy.capacity() >= copy.size() + FeedText::kPadding, "a copy lost its padding");
    return 0;
}
