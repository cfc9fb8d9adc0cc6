#include "playback/RecordingThread.h"

#include <thread>
#include <utility>

namespace soramado {

void StartRecordingThread(RecordingRequest request, RecordingCallbacks callbacks) {
    std::thread worker([request = std::move(request), callbacks = std::move(callbacks)]() {
        RecordingOutcome outcome;
        try {
            outcome = recordStream(request);
        } catch (const std::exception& e) {
            outcome.status = RecordingOutcome::Status::Failed;
            outcome.reason = QString::fromLocal8Bit(e.what());
        } catch (...) {
            outcome.status = RecordingOutcome::Status::Failed;
            outcome.reason = QStringLiteral("unexpected error");
        }
        // An error in a callback ends this recording's thread without a report, never the process.
        try {
            if (outcome.execError) {
                if (callbacks.execError) callbacks.execError();
            } else if (callbacks.finished) {
                callbacks.finished(outcome);
            }
        } catch (...) {
        }
    });
    worker.detach();
}

}  // namespace soramado
