/*
 * Runs queued recordings on worker threads under one mutex that guards every list and counter
 * here. start queues a shared Job and makes a new worker only while fewer than maxRunning_ exist.
 * Each worker takes jobs from the front of waiting_, keeps each in running_ while it runs
 * unlocked, and leaves once the queue is empty, recording its id in exited_. Finished threads are
 * joined later, by joinExited on the next start or by waitFor once workers_ is zero. stopAll sets
 * the stop flag of every queued and running job, and runJob hands that flag to recordStream.
 */
#include "playback/RecordingJobs.h"

#include <QDir>

#include <algorithm>
#include <atomic>
#include <exception>
#include <utility>

namespace soramado {

struct RecordingJobs::Job {
    RecordingRequest request;
    RecordingCallbacks callbacks;
    std::atomic_bool stop{false};
};

RecordingJobs::RecordingJobs(std::size_t maxRunning) : maxRunning_(maxRunning) {}

// Queued jobs then end as Stopped without running, and every worker is joined before the members
// it uses are destroyed.
RecordingJobs::~RecordingJobs() {
    stopAll();
    wait();
}

void RecordingJobs::start(RecordingRequest request, RecordingCallbacks callbacks) {
    auto job = std::make_shared<Job>();
    job->request = std::move(request);
    job->callbacks = std::move(callbacks);
    std::unique_lock lock(mutex_);
    // Joins workers that already left work(), so threads_ does not grow with every start.
    joinExited(lock);
    waiting_.push_back(job);
    // The job still waits: a worker only leaves once waiting_ is empty under the lock, so a
    // running worker picks it up. With maxRunning 2 and two workers, a third start only queues.
    if (maxRunning_ != 0 && workers_ >= maxRunning_) return;
    try {
        threads_.emplace_back(&RecordingJobs::work, this);
    } catch (...) {
        // The lock is still held, so no worker can have taken the job pushed above.
        waiting_.pop_back();
        throw;
    }
    // Counts threads still inside work(); threads_ also holds exited threads that are not joined
    // yet.
    ++workers_;
}

std::size_t RecordingJobs::unfinished() const {
    std::lock_guard lock(mutex_);
    // A job stays in running_ until runJob returns, which is after its last callback.
    return waiting_.size() + running_.size();
}

void RecordingJobs::stopAll() {
    std::lock_guard lock(mutex_);
    for (const auto& job : waiting_) job->stop = true;
    for (const auto& job : running_) job->stop = true;
}

void RecordingJobs::wait() {
    while (!waitFor(std::chrono::hours(1))) {
    }
}

bool RecordingJobs::waitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // On timeout it returns false and nothing has been joined.
    if (!allDone_.wait_for(lock, timeout, [this] { return workers_ == 0; })) return false;
    // Every worker has left work(); what remains of each thread is its return.
    std::vector<std::thread> threads = std::move(threads_);
    threads_.clear();
    exited_.clear();
    // The threads are joined outside the lock, so start and stopAll are not held up meanwhile.
    lock.unlock();
    for (std::thread& thread : threads) thread.join();
    return true;
}

void RecordingJobs::work() {
    std::unique_lock lock(mutex_);
    while (!waiting_.empty()) {
        std::shared_ptr<Job> job = waiting_.front();
        waiting_.pop_front();
        // The list iterator stays valid while other workers insert and erase, so the job is
        // removed below without a search.
        const auto place = running_.insert(running_.end(), job);
        // Unlocked while the job runs, so stopAll can flag it and other workers can proceed.
        lock.unlock();
        runJob(*job);
        lock.lock();
        running_.erase(place);
    }
    --workers_;
    // After this the thread only returns; its id lets joinExited or waitFor join it.
    exited_.push_back(std::this_thread::get_id());
    if (workers_ == 0) allDone_.notify_all();
}

void RecordingJobs::runJob(Job& job) {
    RecordingOutcome outcome;
    // A job flagged while it waited is never begun and its starting callback is not asked.
    bool skipped = job.stop;
    if (!skipped && job.callbacks.starting) {
        try {
            skipped = !job.callbacks.starting();
        } catch (...) {
            skipped = true;
        }
    }
    if (skipped) {
        // Stopped or skipped before it ran: nothing ran, nothing was written.
        outcome.status = RecordingOutcome::Status::Stopped;
        outcome.filePath = QDir(job.request.directory).absoluteFilePath(job.request.fileName);
        outcome.reason = QStringLiteral("stopped");
    } else {
        try {
            // Passing the stop flag lets a later stopAll reach this running recording.
            outcome = recordStream(job.request, job.callbacks.progress, &job.stop);
        } catch (const std::exception& e) {
            outcome.status = RecordingOutcome::Status::Failed;
            outcome.reason = QString::fromLocal8Bit(e.what());
        } catch (...) {
            outcome.status = RecordingOutcome::Status::Failed;
            outcome.reason = QStringLiteral("unexpected error");
        }
    }
    // An error in a callback ends this job without a report, never the process.
    try {
        // When execError is set and there is no execError callback, finished receives that outcome
        // instead.
        if (outcome.execError && job.callbacks.execError) {
            job.callbacks.execError();
        } else if (job.callbacks.finished) {
            job.callbacks.finished(outcome);
        }
    } catch (...) {
    }
    // The callbacks may hold what belongs to the caller; they go before the job counts as done.
    job.callbacks = {};
}

void RecordingJobs::joinExited(std::unique_lock<std::mutex>& lock) {
    if (exited_.empty()) return;
    std::vector<std::thread> done;
    for (auto it = threads_.begin(); it != threads_.end();) {
        if (std::find(exited_.begin(), exited_.end(), it->get_id()) != exited_.end()) {
            done.push_back(std::move(*it));
            it = threads_.erase(it);
        } else {
            ++it;
        }
    }
    exited_.clear();
    // Joining happens outside the lock, so other workers are not blocked while these threads
    // finish returning.
    lock.unlock();
    for (std::thread& thread : done) thread.join();
    lock.lock();
}

}  // namespace soramado
