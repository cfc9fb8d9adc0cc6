#pragma once

#include "playback/RecordStream.h"

#include <functional>

namespace soramado {

// What a recording thread reports, once. Both are called ON THE WORKER THREAD: the caller
// queues them to the UI thread (in order) and touches no widget from them directly.
struct RecordingCallbacks {
    std::function<void()> execError;                        // ffmpeg could not be started
    std::function<void(const RecordingOutcome&)> finished;  // every other end
};

// Runs recordStream(request) on a thread of its own that ends, and frees itself, when the
// recording has ended and its callback has returned. The thread works on the copy it is
// given; the caller keeps no handle and never waits. Several recordings may run at once.
void StartRecordingThread(RecordingRequest request, RecordingCallbacks callbacks);

}  // namespace soramado
