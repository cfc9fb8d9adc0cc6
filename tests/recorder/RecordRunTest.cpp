// Episodes recorded by id, as `soramado-cli record ID...` asks: found series by series, the ids
// no series lists named, and an episode recorded already left alone unless asked again.
#include "RecorderFixture.h"
#include "recorder/Recorder.h"

#include <QFileInfo>
#include <gmock/gmock.h>

namespace soramado::test {
namespace {

using ::testing::ElementsAre;

// Must be the id the fake feed lists for Jazz Night 1 of 2026-12-12, since the test expects that
// episode to be found and recorded by it.
const QString kJazzId =
    QStringLiteral("[radio]vod;Jazz Night 1;r1;2026-12-12T06:00:00+09:00_2026-12-12T06:00:06+09:00");

class RecordRunTest : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        // Two series are listed, so finding the Jazz id means looking past the Chinese series.
        catalogue->setSeries({{"まいにち中国語", "SITE2", "01", {episode("まいにち中国語 第3回", "2026-12-11")}},
                              {"Jazz: Late/Night", "SITE3", "01", {episode("Jazz Night 1", "2026-12-12")}}});
    }

    // Each call builds a fresh CatalogueSession and Recorder, so runs share only the library and
    // music folder on disk; again asks for an episode even when it is recorded already.
    RunReport record(EventLog& log, const QStringList& ids, bool again = false) {
        RecordRequest request;
        request.episodeIds = ids;
        request.into = musicDir();
        request.again = again;
        CatalogueSession feeds = session();
        return Recorder(setup(), feeds, log).record(request);
    }
};

TEST_F(RecordRunTest, RecordsTheIdsFoundNamesTheOthersAndKeepsWhatItRecorded) {
    EventLog log;
    // The unknown id comes first, and its "not found" line is logged before any recording starts.
    const RunReport report = record(log, {QStringLiteral("no-such-id"), kJazzId});
    EXPECT_EQ(report.notFound, QStringList{QStringLiteral("no-such-id")});
    EXPECT_EQ(report.recordings.recorded, 1);
    EXPECT_THAT(log.lines(),
                ElementsAre("not found: no-such-id", "started 0: Jazz Night 1", "recorded 0: Jazz Night 1"));
    const std::optional<EpisodeEntry> entry = entryTitled(QStringLiteral("Jazz Night 1"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->state, EpisodeState::Recorded);
    // ':' and '/' in the series title become '_' in the folder name; the file is named by episode
    // title and air date.
    const QString file = musicDir() + "/Jazz_ Late_Night/Jazz Night 1 (2026-12-12).m4a";
    EXPECT_EQ(entry->file, file);

    EventLog second;
    // Without again, the second run finds the library entry, counts it as already recorded and
    // wants nothing.
    const RunReport left = record(second, {kJazzId});
    EXPECT_EQ(left.alreadyRecorded, 1);
    EXPECT_TRUE(left.wanted.empty());
    EXPECT_EQ(left.recordings.recorded, 0);
    EXPECT_THAT(second.lines(), ElementsAre("already recorded: Jazz Night 1"));

    EventLog third;
    // With again the episode is recorded once more into a new file with " (2)", and the first file
    // stays.
    EXPECT_EQ(record(third, {kJazzId}, true).recordings.recorded, 1);
    EXPECT_TRUE(QFileInfo::exists(musicDir() + "/Jazz_ Late_Night/Jazz Night 1 (2026-12-12) (2).m4a"));
    EXPECT_TRUE(QFileInfo::exists(file));
}

}  // namespace
}  // namespace soramado::test
