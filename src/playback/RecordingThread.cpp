#include "playback/RecordingThread.h"

#include "playback/ToolRun.h"

#include <thread>
#include <utility>

namespace soramado {

void StartRecordingThread(QString program, QStringList args, RecordingCallbacks callbacks) {
    std::thread worker([program = std::move(program), args = std::move(args),
                        callbacks = std::move(callbacks)]() {
        // An error here ends this recording's thread without a report, never the process.
        try {
            if (!RunToolHidden(program, args)) {
                if (callbacks.execError) callbacks.execError();
                return;
            }
            if (callbacks.finished) callbacks.finished();
        } catch (...) {
        }
    });
    worker.detach();
}

}  // namespace soramado
