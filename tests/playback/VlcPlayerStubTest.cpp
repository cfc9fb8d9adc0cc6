// The binding against a stub libvlc that records every call.
#include "RecordingMessageSink.h"
#include "StubVlcDirectory.h"
#include "playback/VlcPlayer.h"

#include <gtest/gtest.h>

namespace soramado {
namespace {

using test::RecordingMessageSink;
using test::StubVlcDirectory;
using Library = StubVlcDirectory::Library;

// The space and the double quote show, in the call log, that the URL reaches
// libvlc_media_new_location unchanged as a single string.
const QString kUrl = QStringLiteral("https://127.0.0.1/a b\"c.m3u8");

// One message for each of the twelve functions, in the order VlcPlayer looks them up; when libvlc
// is missing, every lookup fails.
QStringList allLookupMessages() {
    return {"getting libvlc_new is failed",
            "getting libvlc_media_new_location is failed",
            "getting libvlc_player_new_from_media is failed",
            "getting libvlc_media_release is failed",
            "getting libvlc_video_set_scale is failed",
            "getting libvlc_media_player_play is failed",
            "getting libvlc_media_add_option is failed",
            "getting libvlc_media_player_is_playing is failed",
            "getting libvlc_media_player_set_hwnd is failed",
            "getting libvlc_media_player_stop is failed",
            "getting libvlc_media_player_release is failed",
            "getting libvlc_release is failed"};
}

// With neither file present, the libvlc load error comes before the libvlccore one, and then every
// lookup fails. Play and Stop without a player make no call, and since no stub was loaded,
// calls.log is never created.
TEST(VlcPlayerStub, NeitherLibraryPresentReportsBothFilesThenEveryLookup) {
    StubVlcDirectory dir(Library::Missing, false);
    RecordingMessageSink messages;
    VlcPlayer player(kUrl.toStdString(), messages, dir.path());

    QStringList expected{"libvlc.so.5 loading error", "libvlccore.so.9 loading error"};
    expected += allLookupMessages();
    EXPECT_EQ(messages.messages, expected);
    EXPECT_FALSE(player.hasPlayer());
    player.Play();
    player.Stop();
    EXPECT_TRUE(dir.calls().isEmpty());
}

// Only libvlccore loads, and the line its load constructor writes is the only one logged; libvlc's
// absence still fails every lookup.
TEST(VlcPlayerStub, OnlyLibvlcMissingReportsItAndEveryLookup) {
    StubVlcDirectory dir(Library::Missing, true);
    RecordingMessageSink messages;
    VlcPlayer player(kUrl.toStdString(), messages, dir.path());

    QStringList expected{"libvlc.so.5 loading error"};
    expected += allLookupMessages();
    EXPECT_EQ(messages.messages, expected);
    EXPECT_FALSE(player.hasPlayer());
    EXPECT_EQ(dir.calls(), QStringList{"load libvlccore"});
}

// Handles are numbered in creation order across all kinds: I1, M2, P3. Libvlccore loads before
// libvlc, and the media is released right after the player is made from it. Stop stops the player
// and then releases it and the instance, so the second Stop and the destructor add no lines.
TEST(VlcPlayerStub, ConstructionPlayAndStopCallLibvlcInOrder) {
    StubVlcDirectory dir(Library::Whole, true);
    RecordingMessageSink messages;
    {
        VlcPlayer player(kUrl.toStdString(), messages, dir.path());
        ASSERT_TRUE(player.hasPlayer());
        player.Play();
        player.Stop();
        EXPECT_FALSE(player.hasPlayer());
        player.Stop();  // a second Stop reaches nothing
    }
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_EQ(dir.calls(), (QStringList{"load libvlccore", "load libvlc", "libvlc_new 0 null -> I1",
                                        "libvlc_media_new_location I1 " + kUrl + " -> M2",
                                        "libvlc_media_player_new_from_media M2 -> P3", "libvlc_media_release M2",
                                        "libvlc_media_player_play P3", "libvlc_media_player_stop P3",
                                        "libvlc_media_player_release P3", "libvlc_release I1"}));
}

// An install directory ending in "/" still finds both files.
TEST(VlcPlayerStub, DirectoryEndingInSeparatorStillLoads) {
    StubVlcDirectory dir(Library::Whole, true);
    RecordingMessageSink messages;
    VlcPlayer player("http://127.0.0.1/x", messages, dir.path() + "/");
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_TRUE(player.hasPlayer());
    // The first two log lines show that both libraries were loaded from this directory.
    EXPECT_EQ(dir.calls().mid(0, 2), (QStringList{"load libvlccore", "load libvlc"}));
}

// The partial stub lacks three functions. Each missing function gives one message and the rest
// still work.
TEST(VlcPlayerStub, MissingFunctionsAreReportedAndTheRestStillPlays) {
    StubVlcDirectory dir(Library::Partial, true);
    RecordingMessageSink messages;
    VlcPlayer player("http://127.0.0.1/x", messages, dir.path());
    EXPECT_EQ(messages.messages,
              (QStringList{"getting libvlc_video_set_scale is failed", "getting libvlc_media_player_set_hwnd is failed",
                           "getting libvlc_media_player_stop is failed"}));
    ASSERT_TRUE(player.hasPlayer());
    player.Play();
    player.Stop();
    // mid(6) skips the two load lines and the four construction calls. Without
    // libvlc_media_player_stop, Stop goes straight to releasing the player and the instance.
    EXPECT_EQ(dir.calls().mid(6),
              (QStringList{"libvlc_media_player_play P3", "libvlc_media_player_release P3", "libvlc_release I1"}));
}

// A null handle from libvlc ends construction there, without a message; nothing plays and
// Stop makes no call. What the half-made binding holds is released when it goes.
struct NullStepCase {
    // The step whose marker makes the stub return null.
    const char* step;
    // The log lines expected after the two load lines, up to the end of construction, Play and
    // Stop.
    QStringList callsAfterConstruction;
    // What the destructor releases, in order.
    QStringList callsAtDestruction;
};

// Names a case by the step that returns null.
void PrintTo(const NullStepCase& c, std::ostream* os) { *os << "null " << c.step; }

class VlcPlayerNullStep : public ::testing::TestWithParam<NullStepCase> {};

// mid(2) skips the two load lines. mid(2 + size) then leaves only what the destructor added.
TEST_P(VlcPlayerNullStep, LeavesTheBindingWithoutPlayer) {
    const NullStepCase& c = GetParam();
    StubVlcDirectory dir(Library::Whole, true);
    dir.failStep(QString::fromLatin1(c.step));
    RecordingMessageSink messages;
    {
        VlcPlayer player("http://127.0.0.1/x", messages, dir.path());
        EXPECT_FALSE(player.hasPlayer());
        player.Play();
        player.Stop();
        EXPECT_EQ(dir.calls().mid(2), c.callsAfterConstruction);
    }
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_EQ(dir.calls().mid(2 + c.callsAfterConstruction.size()), c.callsAtDestruction);
}

// A null at one step means no later step runs. Only what was made before the null is released,
// media before instance; a null instance leaves nothing to release.
INSTANTIATE_TEST_SUITE_P(Steps, VlcPlayerNullStep,
                         ::testing::Values(NullStepCase{"instance", {"libvlc_new 0 null -> null"}, {}},
                                           NullStepCase{"media",
                                                        {"libvlc_new 0 null -> I1",
                                                         "libvlc_media_new_location I1 http://127.0.0.1/x -> null"},
                                                        {"libvlc_release I1"}},
                                           NullStepCase{"player",
                                                        {"libvlc_new 0 null -> I1",
                                                         "libvlc_media_new_location I1 http://127.0.0.1/x -> M2",
                                                         "libvlc_media_player_new_from_media M2 -> null"},
                                                        {"libvlc_media_release M2", "libvlc_release I1"}}));

// Handle numbers keep counting within the loaded stub, so the second binding gets I4, M5 and P6.
// Stopping the first binding releases only P3 and I1 and leaves the second with its player.
TEST(VlcPlayerStub, TwoBindingsEachHoldTheirOwnInstance) {
    StubVlcDirectory dir(Library::Whole, true);
    RecordingMessageSink messages;
    VlcPlayer first("http://127.0.0.1/first", messages, dir.path());
    VlcPlayer second("http://127.0.0.1/second", messages, dir.path());
    first.Play();
    second.Play();
    first.Stop();
    EXPECT_TRUE(second.hasPlayer());
    // mid(6) skips the two loads and the first binding's construction; no second load appears, so
    // both bindings use the same loaded libraries.
    EXPECT_EQ(dir.calls().mid(6),
              (QStringList{"libvlc_new 0 null -> I4", "libvlc_media_new_location I4 http://127.0.0.1/second -> M5",
                           "libvlc_media_player_new_from_media M5 -> P6", "libvlc_media_release M5",
                           "libvlc_media_player_play P3", "libvlc_media_player_play P6", "libvlc_media_player_stop P3",
                           "libvlc_media_player_release P3", "libvlc_release I1"}));
}

// The destructor of a binding that was played still stops the player before releasing it and the
// instance.
TEST(VlcPlayerStub, DestroyingAPlayingBindingStopsIt) {
    StubVlcDirectory dir(Library::Whole, true);
    RecordingMessageSink messages;
    {
        VlcPlayer player("http://127.0.0.1/x", messages, dir.path());
        player.Play();
    }
    // mid(7) skips the six setup lines and the play call.
    EXPECT_EQ(dir.calls().mid(7),
              (QStringList{"libvlc_media_player_stop P3", "libvlc_media_player_release P3", "libvlc_release I1"}));
}

}  // namespace
}  // namespace soramado
