/*
 * Writes command results to a stream, either as tab-separated lines or as one indented JSON array.
 * printSeries and printEpisodes pick the form by their json flag. The JSON path builds an array
 * with seriesJson or episodesJson and hands it to printJson. The plain path sends each item's
 * fields through printLine, which runs every field through flat before joining them.
 * quotedForTerminal is separate: it wraps outside text for messages, with the same control
 * escaping.
 */
#include "cli/CliOutput.h"

#include "common/TerminalText.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace soramado::cli {

namespace {

// One field of a tab-separated line: its own tabs and line ends become spaces, and what would
// drive the terminal is shown escaped.
QString flat(QString field) {
    // The QString is changed in place through the reference, one character at a time, so "a\tb\nc"
    // becomes "a b c" and a field can never add a column or split its line.
    for (QChar& c : field)
        if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
    // Only the three separators become blanks; every other control character is left for
    // withVisibleControls to show escaped.
    return withVisibleControls(field);
}

}  // namespace

void printLine(std::ostream& out, const QStringList& fields) {
    QStringList cleaned;
    cleaned.reserve(fields.size());
    for (const QString& field : fields) cleaned.append(flat(field));
    // Each field keeps its slot even when empty, so {"x", "", "y"} is written as "x\t\ty", and the
    // joined text is converted to UTF-8 by toStdString.
    out << cleaned.join(u'\t').toStdString() << '\n';
}

QString quotedForTerminal(const QString& text) { return u'"' + withVisibleControls(text) + u'"'; }

void printJson(std::ostream& out, const QJsonArray& array) {
    out << QJsonDocument(array).toJson(QJsonDocument::Indented).toStdString();
}

QJsonArray seriesJson(const std::vector<SeriesRow>& rows) {
    QJsonArray array;
    for (const SeriesRow& row : rows)
        array.append(QJsonObject{{"title", row.title}, {"site_id", row.siteId}, {"corner_site_id", row.cornerSiteId}});
    return array;
}

QJsonArray episodesJson(const std::vector<CatalogueEpisode>& episodes) {
    QJsonArray array;
    for (const CatalogueEpisode& e : episodes) {
        QJsonObject object{{"series_title", e.info.seriesTitle},
                           {"site_id", e.info.siteId},
                           {"corner_site_id", e.info.cornerSiteId},
                           {"title", e.info.episodeTitle},
                           {"air_date", e.info.airDate},
                           {"air_day", e.airDay},
                           {"episode_id", e.info.id},
                           {"stream_url", e.info.streamUrl}};
        // Both duration keys are always present, as text from formatDuration and as the raw number
        // of seconds, or both JSON null when unknown. Every object therefore carries the same ten
        // keys.
        if (e.durationSeconds) {
            object.insert("duration", formatDuration(*e.durationSeconds));
            object.insert("duration_seconds", *e.durationSeconds);
        } else {
            object.insert("duration", QJsonValue::Null);
            object.insert("duration_seconds", QJsonValue::Null);
        }
        array.append(object);
    }
    return array;
}

void printSeries(std::ostream& out, const std::vector<SeriesRow>& rows, bool json) {
    // With --json an empty list still prints an array, while plain output prints nothing at all
    // for it.
    if (json) return printJson(out, seriesJson(rows));
    for (const SeriesRow& row : rows) printLine(out, {row.title, row.siteId, row.cornerSiteId});
}

void printEpisodes(std::ostream& out, const std::vector<CatalogueEpisode>& episodes, bool json) {
    if (json) return printJson(out, episodesJson(episodes));
    for (const CatalogueEpisode& e : episodes)
        printLine(out, {e.info.seriesTitle, e.info.episodeTitle, e.info.airDate,
                        e.durationSeconds ? formatDuration(*e.durationSeconds) : QStringLiteral("-"), e.info.id,
                        e.info.streamUrl});
}

}  // namespace soramado::cli
