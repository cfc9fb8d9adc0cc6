#pragma once

#include "playback/RecordStream.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace soramado {

// What a recording job reports. All are called ON THE WORKER THREAD: a caller with a window
// queues them to its UI thread (in order) and touches no widget from them directly. Either
// execError or finished comes, once, as the job's last call.
struct RecordingCallbacks {
    // ffmpeg could not be started; without this, finished gets that outcome (execError set).
    std::function<void()> execError;
    std::function<void(const RecordingOutcome&)> finished;   // every other end, a stop included
    std::function<void(const RecordingProgress&)> progress;  // optional, while ffmpeg records
    // Optional: asked when the job's turn comes, before anything runs. False skips the job,
    // which then finishes as Stopped without having written anything.
    std::function<bool()> starting = nullptr;
};

// Recordings that someone owns: each runs recordStream() on a thread of this object, and the
// owner can stop them all and wait for them. At most `maxRunning` run at once (0: no limit);
// the others wait their turn in the order they were started. The destructor stops and joins
// everything, so no recording, and no ffmpeg, outlives its owner.
class RecordingJobs {
public:
    explicit RecordingJobs(std::size_t maxRunning = 0);
    ~RecordingJobs();
    RecordingJobs(const RecordingJobs&) = delete;
    RecordingJobs& operator=(const RecordingJobs&) = delete;

    // Queues the request; it runs at once when a place is free. Throws std::system_error when
    // no thread can be made, and then nothing was queued.
    void start(RecordingRequest request, RecordingCallbacks callbacks);

    // Jobs started whose last callback has not returned yet, waiting ones included.
    std::size_t unfinished() const;

    // Asks every job started so far to end: a running ffmpeg is ended, its temporary file
    // removed, and the job finishes as Stopped; a waiting job finishes as Stopped without
    // running. Jobs started later run as usual. Returns at once.
    void stopAll();

    // Returns when every job has finished and its threads are joined. Never call it from a
    // callback: a job would wait for itself.
    void wait();
    // The same, giving up after `timeout`: true when everything had finished and was joined.
    bool waitFor(std::chrono::milliseconds timeout);

private:
    struct Job;
    void work();
    void runJob(Job& job);
    void joinExited(std::unique_lock<std::mutex>& lock);

    const std::size_t maxRunning_;
    mutable std::mutex mutex_;
    std::condition_variable allDone_;
    std::deque<std::shared_ptr<Job>> waiting_;
    std::list<std::shared_ptr<Job>> running_;
    std::size_t workers_ = 0;
    std::vector<std::thread> threads_;
    // Workers that have left work() and only need joining.
    std::vector<std::thread::id> exited_;
};

}  // namespace soramado
