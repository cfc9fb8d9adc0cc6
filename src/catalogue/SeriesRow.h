#pragma once

#include <QString>

namespace soramado {

// One line of the series list and the ids that open its series.
struct SeriesRow {
    QString title;
    QString siteId;
    QString cornerSiteId;
};

}  // namespace soramado
