#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace soramado {

// The radio web API's addresses, all in one place: its scheme and host, and the two feeds
// read from it.

// Scheme and host of the radio web API built in with cmake -DSORAMADO_API_BASE_URL=...; a
// trailing "/" is dropped. The front ends use it when no setting names another.
std::string builtInApiBaseUrl();

// The new-arrivals feed, which lists the corners searched for series.
std::string newArrivalsUrl(std::string_view apiBase);

// The series feed's URL as UTF-8: `apiBase` + "/radio-api/app/v1/web/ondemand/series?site_id="
// + site id + "&corner_site_id=" + corner site id. Each id is percent-encoded as a query
// value, so an id from the feed cannot add parameters or change the path; plain ids
// (letters, digits, "-", ".", "_", "~") stay as they are.
std::string composeSeriesUrl(std::string_view apiBase, const QString& siteId, const QString& cornerSiteId);

}  // namespace soramado
