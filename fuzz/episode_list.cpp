// The episode list over a series feed, with each episode's duration.
#include "DomOracle.h"
#include "FuzzCheck.h"
#include "catalogue/EpisodeDuration.h"
#include "catalogue/EpisodeList.h"
#include "common/FeedBody.h"

#include <vector>

using namespace soramado;
using namespace soramado::fuzz;

namespace {

struct Listing {
    std::vector<EpisodeRow> rows;
    std::string kind;
};

// The rule written plainly: one row per object of `episodes`; the four members by exact
// name, the last of a doubled name winning; containers and other names passed over; null
// as empty text; a number or boolean in one of the four is a cast error.
Listing expectedListing(simdjson::dom::array episodes) {
    Listing out;
    try {
        for (simdjson::dom::element element : episodes) {
            simdjson::dom::object episode;
            if (element.get_object().get(episode)) continue;
            QString title, date;
            EpisodeRow row;
            for (auto [key, value] : episode) {
                const bool known =
                    key == "program_title" || key == "onair_date" || key == "stream_url" || key == "aa_contents_id";
                if (!known) continue;
                const MemberText member = memberText(value);
                if (member.kind == MemberText::Container) continue;
                if (member.kind == MemberText::CastError) {
                    out.kind = "EInvalidCast";
                    return out;
                }
                if (key == "program_title") title = member.text;
                else if (key == "onair_date") date = member.text;
                else if (key == "stream_url") row.streamUrl = member.text;
                else row.durationSeconds = EpisodeDuration(member.text);
            }
            row.line = title + u' ' + date;
            row.title = title;
            out.rows.push_back(row);
        }
    } catch (const AppError& error) {
        out.kind = error.kindName();
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FeedText feed;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    if (!runExpecting({"EEncodingError"}, [&] { feed = feedTextFromBody(body); }).empty()) return 0;

    Listing actual;
    actual.kind = runExpecting(
        {"EJsonReaderException", "EInvalidCast", "EDateTimeException", "EConvertError", "ERangeError"}, [&] {
            EpisodeListResult listed = listEpisodes(feed);
            actual.rows = std::move(listed.rows);
            if (listed.error) throw *listed.error;
        });
    for (const EpisodeRow& row : actual.rows)
        check(!row.durationSeconds || *row.durationSeconds >= 0, "negative duration");

    static simdjson::dom::parser parser;
    const RootArray episodes = rootArray(parser, feed, "episodes");
    if (!episodes.parsed) return 0;
    const Listing expected = episodes.array ? expectedListing(*episodes.array) : Listing{};
    check(actual.kind == expected.kind, "listing ended differently", actual.kind + " vs " + expected.kind);
    check(actual.rows.size() == expected.rows.size(), "wrong number of episodes");
    // Episode k's line, title, stream and duration stay together at index k.
    for (std::size_t k = 0; k < actual.rows.size(); ++k) {
        const EpisodeRow& a = actual.rows[k];
        const EpisodeRow& e = expected.rows[k];
        check(a.line == e.line && a.title == e.title && a.streamUrl == e.streamUrl &&
                  a.durationSeconds == e.durationSeconds,
              "episode row differs", std::to_string(k) + ": " + show(a.line) + " vs " + show(e.line));
    }
    return 0;
}
