// What a run removes of what dead runs left: only what soramado can prove it wrote, with a real
// library and files tagged by real ffmpeg and read by ffprobe.
#include "TaggedRecording.h"
#include "TestFiles.h"
#include "library/Library.h"
#include "recorder/RunObserver.h"
#include "recorder/RunPreparation.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace soramado::test {
namespace {

class Leftovers : public RunObserver {
public:
    void leftoversRemoved(const QStringList& paths) override { removed << paths; }
    QStringList removed;
};

TEST(OwnFiles, OnlyTemporaryFilesSoramadoProvablyWroteAreRemoved) {
    QTemporaryDir home;
    const QString music = home.filePath("Music");
    ASSERT_TRUE(QDir().mkpath(music + "/Classics"));
    ASSERT_TRUE(QDir().mkpath(music + "/Jazz"));
    Library library = Library::open(home.filePath("library.sqlite3"));
    EpisodeInfo jazz;
    jazz.id = "[radio]vod;Jazz;r1,130;2026-12-12T21:00:00+09:00_2026-12-12T22:00:00+09:00";
    jazz.seriesTitle = "Jazz";
    jazz.siteId = "SITE3";
    jazz.cornerSiteId = "01";
    jazz.episodeTitle = "Jazz Night 1";
    jazz.airDate = "12月12日";
    jazz.streamUrl = "http://127.0.0.1:9/stream.m3u8";
    library.noteSeen(jazz);

    enum class Made { Bytes, Untagged, Tagged };
    struct Case {
        const char* name;
        QString file;
        Made made;
        bool removed;
    };
    const Case cases[] = {
        // The user's own files, whatever their names look like.
        {"UsersSymphony", "Classics/Symphony.part-finale.m4a", Made::Untagged, false},
        {"UsersMixtape", "mixtape.part-side01.m4a", Made::Bytes, false},
        {"AnEpisodesNameInAnotherFolder", "Classics/Jazz Night 1 (2026-12-12).part-b2c3d4.m4a", Made::Bytes, false},
        // What a dead run of an older version left: the library holds its episode...
        {"TheLibrarysEpisode", "Jazz/Jazz Night 1 (2026-12-12).part-a1b2c3.m4a", Made::Bytes, true},
        // ... or the file carries the id soramado tags its recordings with.
        {"TaggedByARun", "Other.part-Zz9Yy8.m4a", Made::Tagged, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(music).filePath(c.file);
        switch (c.made) {
        case Made::Bytes: writeBytes(path, "what the user keeps"); break;
        case Made::Untagged: ASSERT_TRUE(makeRecording(path, QString())); break;
        case Made::Tagged: ASSERT_TRUE(makeRecording(path, "[radio]vod;Other")); break;
        }
    }

    Leftovers observer;
    cleanUpAfterDeadRuns(library, music, {QStringLiteral("ffmpeg"), QStringLiteral("/usr/bin/ffprobe")}, observer,
                         nullptr);
    QStringList removed = observer.removed;
    removed.sort();
    EXPECT_EQ(removed, (QStringList{music + "/Jazz/Jazz Night 1 (2026-12-12).part-a1b2c3.m4a",
                                    music + "/Other.part-Zz9Yy8.m4a"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QFileInfo::exists(QDir(music).filePath(c.file)), !c.removed);
    }
}

}  // namespace
}  // namespace soramado::test
