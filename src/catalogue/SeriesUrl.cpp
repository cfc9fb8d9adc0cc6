/*
 * Builds a series feed URL from the API base and two ids, each percent-encoded so an '&' or '=' in
 * an id cannot break the query.
 */
#include "SeriesUrl.h"

#include <QUrl>

namespace soramado {

std::string composeSeriesUrl(std::string_view apiBase, const QString& siteId,
                             const QString& cornerSiteId) {
    std::string url(apiBase);
    url += "/radio-api/app/v1/web/ondemand/series?site_id=";
    url += QUrl::toPercentEncoding(siteId).toStdString();
    url += "&corner_site_id=";
    url += QUrl::toPercentEncoding(cornerSiteId).toStdString();
    return url;
}

}  // namespace soramado
