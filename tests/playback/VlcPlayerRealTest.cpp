// The binding against Debian's libvlc, playing an HLS stream from 127.0.0.1. There is no sound
// card: libvlc still reads the stream in real time.
#include "LoopbackHls.h"
#include "RecordingMessageSink.h"
#include "playback/VlcInstallDir.h"
#include "playback/VlcPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace soramado {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHls;
using test::waitFor;

TEST(VlcPlayerReal, PlaysAnHlsStreamUntilStopped) {
    setenv("VLC_VERBOSE", "-1", 0);
    const std::string installDir = ReadVlcInstallDir();
    ASSERT_FALSE(installDir.empty()) << "libvlc is not installed";
    // Long enough that libvlc cannot have fetched it all by the time it is stopped.
    LoopbackHls hls(120);

    test::RecordingMessageSink messages;
    VlcPlayer player(hls.playlistUrl().toStdString(), messages, installDir);
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('\n').toStdString();
    ASSERT_TRUE(player.hasPlayer());
    player.Play();
    EXPECT_TRUE(waitFor([&] { return hls.playlistRequests() >= 1 && hls.segmentRequests() >= 2; }, 30s))
        << "playlist requests " << hls.playlistRequests() << ", segment requests " << hls.segmentRequests();

    player.Stop();
    EXPECT_FALSE(player.hasPlayer());
    const int segmentsAtStop = hls.segmentRequests();
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(hls.segmentRequests(), segmentsAtStop) << "segments still fetched after Stop";
    EXPECT_LT(segmentsAtStop, hls.stream().segmentCount());
}

}  // namespace
}  // namespace soramado
