// The library as the Recordings window's table holds it: the cells, the values they sort by,
// and rows that keep their identity while a run changes the library under them.
#include "app/RecordingsTableModel.h"

#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace soramado;

namespace {

// Every entry gets the same series and a feed-style date in Japanese; that date is shown only when
// the id carries no air day.
EpisodeEntry entry(const QString& id, EpisodeState state, const QString& title) {
    EpisodeEntry e;
    e.info.id = id;
    e.info.seriesTitle = "Late Jazz Club";
    e.info.episodeTitle = title;
    e.info.airDate = "12月14日(月)放送";
    e.state = state;
    return e;
}

// The cells of row r in the given role, one per column, left to right.
QStringList row(const RecordingsTableModel& model, int r, int role = Qt::DisplayRole) {
    QStringList cells;
    for (int c = 0; c < model.columnCount(); ++c) cells << model.index(r, c).data(role).toString();
    return cells;
}

// Three entries check each column's text, the tooltips, the sort values, the state role and a
// header.
TEST(RecordingsTableModel, ShowsEachColumnAsAPersonReadsIt) {
    EpisodeEntry recorded =
        entry("[radio]vod;Late Jazz Club;r1,130;2026-12-14T21:00:00+09:00_2026-12-14T23:02:05+09:00",
              EpisodeState::Recorded, "Night 1");
    recorded.attempts = 1;
    recorded.file = "/m/Late Jazz Club/Night 1 (2026-12-14).m4a";
    // 7324.6 seconds is 2 h 2 min 4.6 s and shows as 2:02:05, while 59.4 below shows as 0:00:59:
    // the length is rounded to the nearest second.
    recorded.seconds = 7324.6;
    // A URL as the id has no air day in it, so the air-day cell falls back to airDate.
    EpisodeEntry noDay = entry("https://127.0.0.1/a.m3u8", EpisodeState::Pending, "Night 2");
    EpisodeEntry failed = entry("x", EpisodeState::Failed, "Night 3");
    failed.attempts = 12;
    failed.lastError = "the stream's segment 4 is missing (404)";
    failed.seconds = 59.4;

    RecordingsTableModel model;
    model.setEntries({recorded, noDay, failed});
    ASSERT_EQ(model.rowCount(), 3);
    // The file cell shows only the file name and the last-reason cell is empty for a recorded
    // episode.
    EXPECT_EQ(row(model, 0), (QStringList{"recorded", "Late Jazz Club", "Night 1", "2026-12-14", "1",
                                          "Night 1 (2026-12-14).m4a", "2:02:05", ""}));
    // The tooltip on the file cell gives the whole path.
    EXPECT_EQ(model.index(0, RecordingsTableModel::File).data(Qt::ToolTipRole).toString(),
              "/m/Late Jazz Club/Night 1 (2026-12-14).m4a");
    // Without an air day in its id, the feed's own date.
    EXPECT_EQ(row(model, 1), (QStringList{"due", "Late Jazz Club", "Night 2", "12月14日(月)放送", "0", "", "", ""}));
    // Column 6 is the length.
    EXPECT_EQ(row(model, 2)[6], "0:00:59");
    // Tries and lengths sort as numbers; a length not known sorts first.
    EXPECT_EQ(model.index(2, RecordingsTableModel::Tries).data(RecordingsTableModel::kSortRole), QVariant(12));
    // The pending entry has no seconds set; its sort value comes below 59.4.
    EXPECT_LT(model.index(1, RecordingsTableModel::Length).data(RecordingsTableModel::kSortRole).toDouble(),
              model.index(2, RecordingsTableModel::Length).data(RecordingsTableModel::kSortRole).toDouble());
    EXPECT_EQ(model.index(2, RecordingsTableModel::LastReason).data(Qt::ToolTipRole).toString(),
              "the stream's segment 4 is missing (404)");
    // kStateRole gives the row's shown state from any column, here the file column.
    EXPECT_EQ(model.index(1, RecordingsTableModel::File).data(RecordingsTableModel::kStateRole).toString(), "due");
    EXPECT_EQ(model.headerData(RecordingsTableModel::AirDay, Qt::Horizontal).toString(), "Air day");
}

TEST(RecordingsTableModel, TheStatesShown) {
    const std::pair<EpisodeState, const char*> cases[] = {
        {EpisodeState::Pending, "due"},   {EpisodeState::Recording, "recording"}, {EpisodeState::Recorded, "recorded"},
        {EpisodeState::Failed, "failed"}, {EpisodeState::Skipped, "skipped"},     {EpisodeState::Missed, "missed"},
    };
    // Pending is the only state whose shown word differs from its name: it reads "due".
    for (const auto& [state, shown] : cases) EXPECT_EQ(shownState(state), shown);
}

// A run writes the library while a person looks at a row: the row stays the same row.
TEST(RecordingsTableModel, ANewReadingKeepsEachEpisodesRowUpdatesRemovesAndAdds) {
    // Four pending rows a to d; b and d are then followed through a new reading.
    RecordingsTableModel model;
    model.setEntries({entry("a", EpisodeState::Pending, "A"), entry("b", EpisodeState::Pending, "B"),
                      entry("c", EpisodeState::Pending, "C"), entry("d", EpisodeState::Pending, "D")});
    // Persistent indexes on the title cells of b and d, to see whether those rows survive the
    // update.
    const QPersistentModelIndex b(model.index(1, 2));
    const QPersistentModelIndex d(model.index(3, 2));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // a and c gone, b recorded, d unchanged, e new; in another order.
    EpisodeEntry recorded = entry("b", EpisodeState::Recorded, "B");
    // The new list drops a and c, changes b, keeps d as it was, adds e, and comes in a different
    // order.
    model.setEntries({entry("e", EpisodeState::Pending, "E"), entry("d", EpisodeState::Pending, "D"), recorded});

    // No reset, and exactly one dataChanged, for b's row, since d did not change; rows are kept
    // rather than rebuilt.
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().value<QModelIndex>().row(), b.row());
    // Both persistent indexes still point at their episodes after a and c were removed around
    // them.
    ASSERT_TRUE(b.isValid() && d.isValid());
    EXPECT_EQ(b.data().toString(), "B");
    EXPECT_EQ(b.sibling(b.row(), 0).data().toString(), "recorded");
    EXPECT_EQ(d.data().toString(), "D");
    QStringList titles;
    for (int r = 0; r < model.rowCount(); ++r) titles << model.index(r, 2).data().toString();
    // Surviving rows keep their old relative order and e is appended, whatever order setEntries
    // was given.
    EXPECT_EQ(titles, (QStringList{"B", "D", "E"}));

    // An empty list removes every row, so the persistent index on b becomes invalid.
    model.setEntries({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(b.isValid());
}

}  // namespace
