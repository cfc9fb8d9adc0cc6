#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace soramado {

// What a recording thread reports. Both are called ON THE WORKER THREAD: the caller queues
// them to the UI thread (in order) and touches no widget from them directly.
struct RecordingCallbacks {
    std::function<void()> execError;  // the program could not be started
    std::function<void()> finished;   // the program has ended, whatever its exit code
};

// Runs `program` hidden (RunToolHidden) on a thread of its own that ends, and frees itself,
// when the program has ended and one callback has returned. The thread works on the copies it
// is given; the caller keeps no handle and never waits. Several recordings may run at once.
void StartRecordingThread(QString program, QStringList args, RecordingCallbacks callbacks);

}  // namespace soramado
