#pragma once

#include "library/EpisodeEntry.h"

#include <QAbstractTableModel>

#include <vector>

namespace soramado {

// The words the Recordings window shows for a library state: "due" for an episode waiting for
// its next run (pending), the others as the library names them.
QString shownState(EpisodeState state);

// The library as the Recordings window shows it: one row per episode. Each cell has its text
// (DisplayRole; the file by its name), the value it sorts by (kSortRole: numbers as numbers)
// and its full text where the cell may cut it (ToolTipRole: the file's whole path). QtCore
// only, so that it is tested without a display.
class RecordingsTableModel : public QAbstractTableModel {
public:
    enum Column { State, Series, Episode, AirDay, Tries, File, Length, LastReason, ColumnCount };
    static constexpr int kSortRole = Qt::UserRole;
    // shownState of the row, in every column, for a filter by state.
    static constexpr int kStateRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    // Brings the rows to `entries`, episode by episode (the id is the key): an episode still
    // there keeps its row, so that a view keeps its selection and scroll position while a run
    // writes; a changed one is updated in place, a gone one removed, a new one added at the end.
    void setEntries(const std::vector<EpisodeEntry>& entries);
    const EpisodeEntry& entry(int row) const { return entries_.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<EpisodeEntry> entries_;
};

}  // namespace soramado
