#pragma once

#include "democatalogue/DemoCatalogue.h"
#include "loopback/LoopbackServer.h"

#include <functional>
#include <string>
#include <string_view>

namespace soramado::demo {

struct ApiAnswer {
    int status;
    std::string body;  // JSON
};

inline constexpr std::string_view kNewArrivalsPath = "/radio-api/app/v1/web/ondemand/corners/new_arrivals";
inline constexpr std::string_view kSeriesPath = "/radio-api/app/v1/web/ondemand/series";

// The answer to a GET of `target` (path and query) from `catalogue`.
ApiAnswer answerApiGet(const DemoCatalogue& catalogue, std::string_view target);

// The value of `name` in the query of `target`, percent-decoded; empty when absent.
std::string queryValue(std::string_view target, std::string_view name);

// A server handler for the two feeds; `catalogueNow` gives the catalogue as of the request,
// so dates stay current however long the server runs.
loopback::LoopbackServer::Handler apiHandler(std::function<DemoCatalogue()> catalogueNow);

}  // namespace soramado::demo
