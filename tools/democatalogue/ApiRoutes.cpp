/*
 * Answers GET and HEAD requests for the demo catalogue's two feeds. The handler gets a fresh
 * catalogue from `catalogueNow` on each request and passes it to answerApiGet. answerApiGet routes
 * by path alone and reads `site_id` and `corner_site_id` from the query with queryValue. Any other
 * path, or a series the catalogue lacks, gets a JSON error object with status 404, and any other
 * method gets 405.
 */
#include "democatalogue/ApiRoutes.h"

#include "democatalogue/JsonWriter.h"
#include "loopback/HttpAnswer.h"
#include "loopback/PercentDecoding.h"

#include <algorithm>

namespace soramado::demo {

namespace {

// A query value as forms send it: "+" is a blank, then "%XX" escapes; a broken escape
// leaves the value as it came, which then names no series.
std::string queryValueDecoded(std::string_view text) {
    std::string blanks(text);
    // Pluses become blanks before percent decoding, so an escaped "%2B" still comes out as a
    // literal '+'.
    std::replace(blanks.begin(), blanks.end(), '+', ' ');
    return loopback::percentDecoded(blanks).value_or(blanks);
}

ApiAnswer error(int status, std::string_view message) {
    JsonWriter json;
    json.beginObject().member("error", message).endObject();
    return {status, json.text()};
}

}  // namespace

// Keys are decoded like values, and the first pair whose key matches wins. A bare key with no '='
// gives an empty value, and anything after '#' is ignored; e.g.
// "/s?site_id=T1&corner_site_id=09#x" with "corner_site_id" gives "09".
std::string queryValue(std::string_view target, std::string_view name) {
    const auto question = target.find('?');
    if (question == std::string_view::npos) return {};
    std::string_view query = target.substr(question + 1);
    query = query.substr(0, query.find('#'));
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const auto equals = pair.find('=');
        if (queryValueDecoded(pair.substr(0, equals)) == name)
            return equals == std::string_view::npos ? std::string() : queryValueDecoded(pair.substr(equals + 1));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return {};
}

ApiAnswer answerApiGet(const DemoCatalogue& catalogue, std::string_view target) {
    // The path ends at the first '?' or '#', so a query or fragment never stops a feed path from
    // matching.
    const std::string_view path = target.substr(0, target.find_first_of("?#"));
    if (path == kNewArrivalsPath) return {200, catalogue.newArrivalsJson()};
    if (path == kSeriesPath) {
        const auto siteId = queryValue(target, "site_id");
        const auto cornerSiteId = queryValue(target, "corner_site_id");
        // The catalogue answers with no value when no series has both ids; the 404 message then
        // names the ids as they were decoded.
        if (auto feed = catalogue.seriesJson(siteId, cornerSiteId)) return {200, std::move(*feed)};
        return error(404, "no series with site_id " + siteId + " and corner_site_id " + cornerSiteId);
    }
    return error(404, "not found");
}

loopback::LoopbackServer::Handler apiHandler(std::function<DemoCatalogue()> catalogueNow) {
    return
        [catalogueNow = std::move(catalogueNow)](const loopback::Request& request, loopback::Connection& connection) {
            const bool head = request.method == "HEAD";
            // HEAD builds the same answer as GET, so its Content-Length matches the body a GET
            // would send.
            const ApiAnswer answer = request.method == "GET" || head ? answerApiGet(catalogueNow(), request.target)
                                                                     : error(405, "only GET is served");
            loopback::HeaderList headers{{"Content-Type", "application/json; charset=utf-8"},
                                         {"Cache-Control", "no-store"}};
            // Allow is added only to the 405 answer, listing both methods the handler serves.
            if (answer.status == 405) headers.emplace_back("Allow", "GET, HEAD");
            if (head) {
                headers.emplace_back("Content-Length", std::to_string(answer.body.size()));
                connection.write(loopback::httpAnswerHead(answer.status, headers));
            } else {
                connection.write(loopback::httpAnswer(answer.status, answer.body, headers));
            }
        };
}

}  // namespace soramado::demo
