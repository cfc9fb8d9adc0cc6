// The series search over a new-arrivals feed. Input: keyword, LF, answer body.
#include "DomOracle.h"
#include "FuzzCheck.h"
#include "catalogue/KeywordMatcher.h"
#include "catalogue/SeriesSearch.h"
#include "common/FeedBody.h"

#include <vector>

using namespace soramado;
using namespace soramado::fuzz;

namespace {

// A keyword is the user's own; long ones only slow the search down, they reach no new code.
constexpr std::size_t kMaxKeywordBytes = 64;
constexpr int kTurn = 8;

// The same step limits as the app, but no clock: a slow run under the sanitizers must not end
// one search and not the other.
MatchLimits sameWork() {
    MatchLimits limits;
    limits.timeBudget = std::chrono::hours(24);
    return limits;
}

struct Listing {
    std::vector<SeriesRow> rows;
    std::string kind;  // of the AppError that ended the walk, "" when it ran through
};

// The rule written plainly: members by position in turns of eight; 2 is the title, tested
// in every turn; 7 and 8 are the ids, read only when the title matched; absent members and
// containers read as empty text; a number or boolean that is read is a cast error.
Listing expectedListing(simdjson::dom::array corners, const QString& keyword) {
    Listing out;
    KeywordMatcher matcher(keyword, sameWork());
    const auto read = [&](const std::vector<simdjson::dom::element>& members, std::size_t at, QString& text) {
        text.clear();
        if (at >= members.size()) return true;
        const MemberText member = memberText(members[at]);
        if (member.kind == MemberText::CastError) {
            out.kind = "EInvalidCast";
            return false;
        }
        text = member.text;
        return true;
    };
    try {
        for (simdjson::dom::element element : corners) {
            simdjson::dom::object corner;
            if (element.get_object().get(corner)) continue;
            std::vector<simdjson::dom::element> members;
            for (auto field : corner) members.push_back(field.value);
            for (std::size_t turn = 0; turn < members.size(); turn += kTurn) {
                QString title, siteId, cornerSiteId;
                if (!read(members, turn + 1, title)) return out;
                const std::u16string utf16(reinterpret_cast<const char16_t*>(title.utf16()), title.size());
                if (!matcher.matches(utf16)) continue;
                if (!read(members, turn + 6, siteId) || !read(members, turn + 7, cornerSiteId)) return out;
                out.rows.push_back({title, siteId, cornerSiteId});
            }
        }
    } catch (const AppError& error) {
        out.kind = error.kindName();
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = splitAt({reinterpret_cast<const char*>(data), size}, '\n');
    const std::string_view keywordBytes = parts.first;
    const std::string_view body = parts.second;
    if (keywordBytes.size() > kMaxKeywordBytes) return 0;
    const QString keyword = QString::fromUtf8(keywordBytes.data(), qsizetype(keywordBytes.size()));

    FeedText feed;
    if (!runExpecting({"EEncodingError"}, [&] { feed = feedTextFromBody(body); }).empty()) return 0;

    Listing actual;
    actual.kind = runExpecting({"EJsonReaderException", "EInvalidCast", "ERegularExpressionError"}, [&] {
        SeriesSearchResult found = searchSeries(feed, keyword, sameWork());
        actual.rows = std::move(found.rows);
        if (found.error) throw *found.error;
    });

    static simdjson::dom::parser parser;
    const RootArray corners = rootArray(parser, feed, "corners");
    if (!corners.parsed) return 0;  // the walk reads lazily; a refused feed may still list
    const Listing expected = corners.array ? expectedListing(*corners.array, keyword) : Listing{};
    check(actual.kind == expected.kind, "search ended differently", actual.kind + " vs " + expected.kind);
    check(actual.rows.size() == expected.rows.size(), "wrong number of series",
          std::to_string(actual.rows.size()) + " vs " + std::to_string(expected.rows.size()));
    // Every row carries its own title and ids: line k of the list opens series k.
    for (std::size_t k = 0; k < actual.rows.size(); ++k) {
        const SeriesRow& a = actual.rows[k];
        const SeriesRow& e = expected.rows[k];
        check(a.title == e.title && a.siteId == e.siteId && a.cornerSiteId == e.cornerSiteId, "series row differs",
              std::to_string(k) + ": " + show(a.title) + " vs " + show(e.title));
    }
    return 0;
}
