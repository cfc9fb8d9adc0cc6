/*
 * Shows library entries as table rows. setEntries brings the stored rows in line with a fresh
 * list, keyed by episode id: it removes gone rows first, then updates changed rows in place, then
 * appends new ones, each step with the matching model notification. data answers each role through
 * the anonymous-namespace helpers, so the display text, sort key, tool tip and state filter of a
 * cell all come from the same formatting.
 */
#include "app/RecordingsTableModel.h"

#include "catalogue/EpisodeDuration.h"

#include <QFileInfo>
#include <QHash>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace soramado {

namespace {

// One header for each Column value, in that enum's order; headerData indexes this array by
// section.
const char* const kHeaders[RecordingsTableModel::ColumnCount] = {
    "State", "Series", "Episode", "Air day", "Tries", "File", "Length", "Last reason",
};

// YYYY-MM-DD from the episode id; an episode without one (its id is its stream address) shows
// the air date as the feed wrote it.
QString airDay(const EpisodeInfo& info) {
    const QString day = airDayOf(info.id);
    return day.isEmpty() ? info.airDate : day;
}

// An empty optional gives an empty cell. A negative length counts as 0, and the value is rounded
// to whole seconds. Hours are not capped, while minutes and seconds are zero-padded: 3725.4 rounds
// to 3725, which is 1 hour plus 125 s, so it shows as "1:02:05".
QString shownLength(const std::optional<double>& seconds) {
    if (!seconds) return {};
    const int whole = static_cast<int>(std::lround(std::max(*seconds, 0.0)));
    return QStringLiteral("%1:%2").arg(whole / 3600).arg(QTime(0, 0).addSecs(whole % 3600).toString(u"mm:ss"));
}

QVariant displayed(const EpisodeEntry& e, int column) {
    switch (column) {
    case RecordingsTableModel::State: return shownState(e.state);
    case RecordingsTableModel::Series: return e.info.seriesTitle;
    case RecordingsTableModel::Episode: return e.info.episodeTitle;
    case RecordingsTableModel::AirDay: return airDay(e.info);
    case RecordingsTableModel::Tries: return e.attempts;
    // The name alone: the folder is the series' and the music folder's, the same on most
    // rows; the whole path is the cell's tool tip.
    case RecordingsTableModel::File: return QFileInfo(e.file).fileName();
    case RecordingsTableModel::Length: return shownLength(e.seconds);
    case RecordingsTableModel::LastReason: return e.lastError;
    default: return {};
    }
}

// Length sorts by raw seconds, with -1 for an unknown length so those rows come before every real
// length in ascending order. File sorts by the full path, not the shown name. Every other column
// sorts by its display value, so Tries sorts as a number.
QVariant sortedBy(const EpisodeEntry& e, int column) {
    if (column == RecordingsTableModel::Length) return e.seconds ? QVariant(*e.seconds) : QVariant(-1.0);
    if (column == RecordingsTableModel::File) return e.file;
    return displayed(e, column);
}

}  // namespace

QString shownState(EpisodeState state) {
    return state == EpisodeState::Pending ? QStringLiteral("due") : stateName(state);
}

void RecordingsTableModel::setEntries(const std::vector<EpisodeEntry>& entries) {
    // wanted only answers whether an id is still present; when an id appears twice, the later
    // index overwrites the earlier one.
    QHash<QString, std::size_t> wanted;
    for (std::size_t i = 0; i < entries.size(); ++i) wanted.insert(entries[i].info.id, i);

    // Gone rows first, from the end, in runs, so that the rows before them keep their places.
    for (int row = rowCount() - 1; row >= 0;) {
        if (wanted.contains(entries_[static_cast<std::size_t>(row)].info.id)) {
            --row;
            continue;
        }
        // A gone row was found: first moves up over the gone rows just above it, so the whole
        // block is removed with one notification. With rows A,B,C,D and B,C gone, row 3 is kept,
        // row 2 is gone, first stops at 1, rows 1..2 go, and the scan goes on at row 0.
        int first = row;
        while (first > 0 && !wanted.contains(entries_[static_cast<std::size_t>(first - 1)].info.id)) --first;
        beginRemoveRows({}, first, row);
        entries_.erase(entries_.begin() + first, entries_.begin() + row + 1);
        endRemoveRows();
        row = first - 1;
    }

    // The positions are read again only now, because the removals moved the rows.
    QHash<QString, int> shown;
    for (int row = 0; row < rowCount(); ++row) shown.insert(entries_[static_cast<std::size_t>(row)].info.id, row);
    std::vector<const EpisodeEntry*> added;
    for (const EpisodeEntry& entry : entries) {
        const auto found = shown.constFind(entry.info.id);
        if (found == shown.constEnd()) {
            added.push_back(&entry);
            continue;
        }
        EpisodeEntry& row = entries_[static_cast<std::size_t>(*found)];
        // Needs EpisodeEntry's operator==. An unchanged row sends nothing, so the view does not
        // repaint it. A changed row is reported across all its columns.
        if (row == entry) continue;
        row = entry;
        emit dataChanged(index(*found, 0), index(*found, ColumnCount - 1));
    }
    // New episodes are appended in the order of `entries`, with a single insert notification.
    if (added.empty()) return;
    beginInsertRows({}, rowCount(), rowCount() + static_cast<int>(added.size()) - 1);
    for (const EpisodeEntry* entry : added) entries_.push_back(*entry);
    endInsertRows();
}

int RecordingsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int RecordingsTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant RecordingsTableModel::data(const QModelIndex& index, int role) const {
    // entry() uses at(), which would throw on a row past the end, so such an index gets an empty
    // value instead.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const EpisodeEntry& e = entry(index.row());
    switch (role) {
    case Qt::DisplayRole: return displayed(e, index.column());
    case kSortRole: return sortedBy(e, index.column());
    case kStateRole: return shownState(e.state);
    case Qt::ToolTipRole: {
        // The File tool tip is the whole path; any other cell repeats its display text. An empty
        // text gives no tool tip.
        const QVariant text = index.column() == File ? QVariant(e.file) : displayed(e, index.column());
        return text.toString().isEmpty() ? QVariant() : text;
    }
    case Qt::TextAlignmentRole:
        if (index.column() == Tries || index.column() == Length)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default: return {};
    }
}

QVariant RecordingsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount) return {};
    return QString::fromLatin1(kHeaders[section]);
}

}  // namespace soramado
