#pragma once

#include "playback/RecordStream.h"
#include "playback/ToolArguments.h"
#include "session/CatalogueEpisode.h"

#include <QString>

#include <chrono>

namespace soramado {

// The programs a recording runs, and how long they wait on a stream that stopped answering.
struct RecordingTools {
    QString ffmpegPath;
    QString ffprobePath;  // empty: the finished file is checked without it
    std::chrono::milliseconds ioTimeout = kStreamIoTimeout;
    // How far past its slot + 10 % a stream that never ends is recorded (tests shorten it).
    std::chrono::milliseconds endlessMargin = kEndlessMargin;
};

// An episode chosen in the window: recorded into `folder` under its title made safe
// (recordingFileName) and tagged with it; a file of the same name is replaced. Its slot, when
// known, bounds a stream that never ends, as for a catalogue episode.
RecordingRequest titleRecording(const RecordingTools& tools, const QString& streamUrl, const QString& title,
                                const QString& folder, std::optional<double> slotSeconds);

// An episode chosen in the window from a listed series: filed as titleRecording files it, and
// tagged as a run tags that episode (episodeTags, its episode_id included), so that a run and
// the scan of recorded files know the file as the episode's.
RecordingRequest listedEpisodeRecording(const RecordingTools& tools, const CatalogueEpisode& episode,
                                        const QString& folder, std::optional<double> slotSeconds);

// An episode of the catalogue: filed under `into` as episodeTarget says, tagged as episodeTags
// says, its broadcast slot bounding a stream that never ends.
RecordingRequest episodeRecording(const RecordingTools& tools, const CatalogueEpisode& episode, const QString& into,
                                  RecordingRequest::Existing existing);

}  // namespace soramado
