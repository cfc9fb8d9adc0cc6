#pragma once

#include "playback/RecordingJobs.h"

namespace soramado {

// The window design's name for starting a recording: one more job of `jobs`, which owns its
// thread, can stop it and waits for it. Several recordings may run at once.
void StartRecordingThread(RecordingJobs& jobs, RecordingRequest request, RecordingCallbacks callbacks);

}  // namespace soramado
