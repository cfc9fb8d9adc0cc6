#pragma once

#include "catalogue/SeriesSearch.h"
#include "cli/CatalogueQueries.h"

#include <QJsonArray>
#include <QString>

#include <ostream>
#include <vector>

namespace soramado::cli {

// Plain output is one line per item, fields separated by tabs (which titles never hold once
// they are written: a tab or line break inside a field becomes a blank). --json output is one
// array of objects with named fields, written by QJsonDocument.

void printLine(std::ostream& out, const QStringList& fields);

// "text" in double quotes with every terminal control shown as <0xNN>, for messages that quote
// outside text.
QString quotedForTerminal(const QString& text);
void printJson(std::ostream& out, const QJsonArray& array);

QJsonArray seriesJson(const std::vector<SeriesRow>& rows);
QJsonArray episodesJson(const std::vector<CatalogueEpisode>& episodes);

void printSeries(std::ostream& out, const std::vector<SeriesRow>& rows, bool json);
void printEpisodes(std::ostream& out, const std::vector<CatalogueEpisode>& episodes, bool json);

}  // namespace soramado::cli
