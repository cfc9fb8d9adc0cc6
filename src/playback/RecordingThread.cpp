/*
 * Hands the request and callbacks unchanged to the given job set's queue.
 */
#include "playback/RecordingThread.h"

#include <utility>

namespace soramado {

void StartRecordingThread(RecordingJobs& jobs, RecordingRequest request, RecordingCallbacks callbacks) {
    jobs.start(std::move(request), std::move(callbacks));
}

}  // namespace soramado
