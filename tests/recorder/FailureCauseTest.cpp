// Whose fault a failed recording is, and when a run's failures are an outage: what decides
// whether a try counts.
#include "recorder/FailureCause.h"

#include <gtest/gtest.h>

namespace soramado::test {
namespace {

using Status = RecordingOutcome::Status;

// One failureCause case holds the outcome's status, reason and exec flag, whether the target was
// found full, and the cause expected.
struct CauseCase {
    const char* name;
    Status status;
    const char* reason;
    bool execError;
    bool targetFull;
    FailureCause cause;
};

// A missing stream, a lost segment, no audio, a short file or a non-HTTP address blame the
// episode. Space, quota, read-only, permission and folder errors blame something else, as do an
// ffmpeg that cannot start, a refused connection and failed name resolution. A full target blames
// something else whatever ffmpeg said, and a stop counts as interrupted.
const CauseCase kCauses[] = {
    {"StreamMissing", Status::Failed, "ffmpeg exited with status 8: https @ 0x55d0c5e0: HTTP error 404 Not Found",
     false, false, FailureCause::Episode},
    {"SegmentLost", Status::Failed, "ffmpeg lost part of the stream: hls: Failed to open segment 1 of playlist 0",
     false, false, FailureCause::Episode},
    {"NotAudio", Status::Failed, "the file holds no audio", false, false, FailureCause::Episode},
    {"TooShort", Status::Failed, "the recording is 4.0 s long instead of 8.0 s", false, false, FailureCause::Episode},
    {"NotHttp", Status::NotStarted, "the stream address is not an http or https URL", false, false,
     FailureCause::Episode},
    {"DiskFull", Status::Failed, "ffmpeg exited with status 1: av_interleaved_write_frame(): No space left on device",
     false, false, FailureCause::NotTheEpisodes},
    {"QuotaFull", Status::Failed, "the file cannot be written: Disk quota exceeded", false, false,
     FailureCause::NotTheEpisodes},
    {"ReadOnlyTarget", Status::NotStarted, "cannot create a file in /media/radio: Read-only file system", false, false,
     FailureCause::NotTheEpisodes},
    {"TargetNotWritable", Status::NotStarted, "cannot create a file in /srv/radio: Permission denied", false, false,
     FailureCause::NotTheEpisodes},
    {"FolderMissing", Status::NotStarted, "cannot create the folder /srv/radio/Jazz", false, false,
     FailureCause::NotTheEpisodes},
    {"FfmpegMissing", Status::NotStarted, "ffmpeg cannot be started", true, false, FailureCause::NotTheEpisodes},
    {"ServerDown", Status::Failed,
     "ffmpeg exited with status 1: tcp @ 0x5581: Connection to tcp://127.0.0.1:9 failed: Connection refused", false,
     false, FailureCause::NotTheEpisodes},
    {"NoNetwork", Status::Failed,
     "ffmpeg exited with status 1: tcp: Failed to resolve hostname radio.example: "
     "Temporary failure in name resolution",
     false, false, FailureCause::NotTheEpisodes},
    {"FullTargetWhateverFfmpegSaid", Status::Failed, "ffmpeg exited with status 1: [error]", false, true,
     FailureCause::NotTheEpisodes},
    {"Stopped", Status::Stopped, "stopped", false, false, FailureCause::Interrupted},
};

void PrintTo(const CauseCase& c, std::ostream* out) { *out << c.name; }

class FailureCauses : public ::testing::TestWithParam<CauseCase> {};

// Only status, reason and execError are set; every other outcome field keeps its default.
TEST_P(FailureCauses, AreTheEpisodesOnlyWhenItsStreamIsAtFault) {
    RecordingOutcome outcome;
    outcome.status = GetParam().status;
    outcome.reason = QString::fromUtf8(GetParam().reason);
    outcome.execError = GetParam().execError;
    EXPECT_EQ(failureCause(outcome, GetParam().targetFull), GetParam().cause);
}

// The name generator gives each test its case's name instead of an index.
INSTANTIATE_TEST_SUITE_P(Reasons, FailureCauses, ::testing::ValuesIn(kCauses),
                         [](const auto& tested) { return std::string(tested.param.name); });

// One looksLikeOutage case pairs the failure reasons of one run's tries with whether they should
// read as an outage.
struct OutageCase {
    const char* name;
    std::vector<QString> reasons;
    bool outage;
};

// Reasons count as the same when they differ only in the hex number after '@' or in the address
// they name. A single failure is not an outage, and neither is a different error, a different HTTP
// status or a run with no tries.
const OutageCase kOutages[] = {
    {"SameErrorForEveryEpisode",
     {"ffmpeg exited with status 8: https @ 0x55d0c5e0: HTTP error 404 Not Found",
      "ffmpeg exited with status 8: https @ 0x7f00aa10: HTTP error 404 Not Found",
      "ffmpeg exited with status 8: https @ 0x55d0c5e0: HTTP error 404 Not Found"},
     true},
    {"SameErrorNamingOtherAddresses",
     {"ffmpeg exited with status 8: http://127.0.0.1:4100/a/stream.m3u8: Server returned 404 Not Found",
      "ffmpeg exited with status 8: http://127.0.0.1:4100/b/stream.m3u8: Server returned 404 Not Found"},
     true},
    {"OneFailureAlone", {"ffmpeg exited with status 8: https: HTTP error 404 Not Found"}, false},
    {"DifferentErrors",
     {"ffmpeg exited with status 8: https: HTTP error 404 Not Found",
      "ffmpeg lost part of the stream: hls: Failed to open segment 1 of playlist 0"},
     false},
    {"DifferentStatus",
     {"ffmpeg exited with status 8: https: HTTP error 404 Not Found",
      "ffmpeg exited with status 8: https: HTTP error 403 Forbidden"},
     false},
    {"NoTry", {}, false},
};

void PrintTo(const OutageCase& c, std::ostream* out) { *out << c.name; }

class Outages : public ::testing::TestWithParam<OutageCase> {};

TEST_P(Outages, AreRunsWhoseEveryTryFailedTheSameWay) {
    EXPECT_EQ(looksLikeOutage(GetParam().reasons), GetParam().outage);
}

INSTANTIATE_TEST_SUITE_P(Runs, Outages, ::testing::ValuesIn(kOutages),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace soramado::test
