/*
 * Builds the radio web API's URLs as UTF-8 strings by appending fixed paths to a base the caller
 * gives.
 */
#include "catalogue/ApiEndpoints.h"

#include <QUrl>

namespace soramado {

std::string builtInApiBaseUrl() {
    std::string base = SORAMADO_BUILTIN_API_BASE_URL;
    while (base.ends_with('/')) base.pop_back();
    return base;
}

std::string newArrivalsUrl(std::string_view apiBase) {
    return std::string(apiBase) + "/radio-api/app/v1/web/ondemand/corners/new_arrivals";
}

std::string composeSeriesUrl(std::string_view apiBase, const QString& siteId, const QString& cornerSiteId) {
    std::string url(apiBase);
    url += "/radio-api/app/v1/web/ondemand/series?site_id=";
    url += QUrl::toPercentEncoding(siteId).toStdString();
    url += "&corner_site_id=";
    url += QUrl::toPercentEncoding(cornerSiteId).toStdString();
    return url;
}

}  // namespace soramado
