/*
 * Makes and keeps the demo's HLS clips on disk. ensure starts one thread for each clip whose
 * playlist is not finished. In each thread, make runs espeak-ng to speak the clip's text into a
 * WAV file, then ffmpeg to mix it with a chime and a low tone into AAC segments, both inside a
 * private directory next to the clips. Only a finished run's directory is renamed to the clip's
 * name, and isReady requires the playlist's end-list tag, so a partial or killed run is not taken
 * for a finished clip.
 */
#include "democatalogue/ClipStore.h"

#include "common/ChildProcess.h"

#include <stdlib.h>

#include <exception>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace soramado::demo {

namespace fs = std::filesystem;

namespace {

constexpr auto kToolLimit = std::chrono::seconds(120);

// Keeps only the last 2000 characters of a tool's log, enough for its closing complaint to go into
// an exception or a note.
std::string readTail(const fs::path& file) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.size() > 2000) text = text.substr(text.size() - 2000);
    return text;
}

// A fresh directory beside the clips, removed again unless it was renamed into place.
class WorkDirectory {
public:
    explicit WorkDirectory(const fs::path& parent, const std::string& stem) {
        // mkdtemp replaces the six X's with a unique suffix. Creating the directory inside the
        // clip directory itself, with a leading dot and the clip's stem, keeps the later rename on
        // one filesystem.
        std::string pattern = (parent / ("." + stem + ".XXXXXX")).string();
        if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        path_ = pattern;
    }
    // Errors are ignored here because cleanup also runs while unwinding from an exception.
    ~WorkDirectory() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    WorkDirectory(const WorkDirectory&) = delete;
    WorkDirectory& operator=(const WorkDirectory&) = delete;
    const fs::path& path() const noexcept { return path_; }
    // Called only after a successful rename, so the destructor leaves the directory that is now in
    // place.
    void release() { path_.clear(); }

private:
    fs::path path_;
};

// Chime and speech one after the other, padded with silence, mixed over the low tone.
constexpr const char* kMixFilter =
    "[0:a]aformat=sample_fmts=fltp:sample_rates=44100:channel_layouts=mono[c];"
    "[1:a]aresample=44100,aformat=sample_fmts=fltp:sample_rates=44100:channel_layouts=mono[s];"
    "[c][s]concat=n=2:v=0:a=1,apad[v];[2:a]volume=0.04[b];"
    "[v][b]amix=inputs=2:duration=shortest:normalize=0[out]";

// Input 0 is the 1.4-second chime, input 1 the speech or half a second of silence, and input 2 the
// tone lasting clip.seconds. In kMixFilter, apad extends the chime-and-speech track without end,
// and amix with duration=shortest stops with the tone, so a clip lasts clip.seconds even when the
// speech runs longer.
std::vector<std::string> encoderCommand(const DemoClip& clip, bool withSpeech) {
    const std::string seconds = std::to_string(clip.seconds);
    // A three-note chime, then the speech over a quiet low tone, cut to the clip's length.
    std::vector<std::string> args{
        "ffmpeg",
        "-nostdin",
        "-hide_banner",
        "-loglevel",
        "error",
        "-y",
        "-f",
        "lavfi",
        "-i",
        "aevalsrc='0.25*sin(2*PI*(523.25+261.6*gte(t,0.35)+130.8*gte(t,0.7))*t)*exp(-4*mod(t,0.35))':d=1.4:s=44100"};
    if (withSpeech) {
        args.insert(args.end(), {"-i", "speech.wav"});
    } else {
        args.insert(args.end(), {"-f", "lavfi", "-i", "anullsrc=r=44100:cl=mono:d=0.5"});
    }
    // The vod playlist type lets ffmpeg write the #EXT-X-ENDLIST that isReady looks for, and
    // hls_list_size 0 keeps every segment listed. The relative file names resolve in the work
    // directory.
    args.insert(args.end(), {"-f",
                             "lavfi",
                             "-i",
                             "sine=frequency=196:sample_rate=44100:duration=" + seconds,
                             "-filter_complex",
                             kMixFilter,
                             "-map",
                             "[out]",
                             "-c:a",
                             "aac",
                             "-aac_coder",
                             "fast",
                             "-b:a",
                             "64k",
                             "-f",
                             "hls",
                             "-hls_time",
                             "6",
                             "-hls_list_size",
                             "0",
                             "-hls_playlist_type",
                             "vod",
                             "-hls_segment_type",
                             "mpegts",
                             "-hls_segment_filename",
                             "seg%03d.ts",
                             "index.m3u8"});
    return args;
}

// A tool that is there but cannot be started is a fault of the machine, not of the clip.
ChildResult runTool(const std::vector<std::string>& argv, const ChildOptions& options) {
    // A tool missing from PATH comes back as NotStarted with notFound() set, and is left to the
    // caller.
    ChildResult result = runChild(argv, options);
    if (result.outcome == ChildResult::Outcome::NotStarted && !result.notFound())
        throw std::system_error(result.startError, std::generic_category(), "cannot start " + argv[0]);
    return result;
}

}  // namespace

// Creating the directory up front lets mkdtemp make work directories inside it.
ClipStore::ClipStore(fs::path directory) : directory_(std::move(directory)) { fs::create_directories(directory_); }

bool ClipStore::isReady(const DemoClip& clip) const {
    // A missing file and a playlist without the end tag both count as not ready.
    std::ifstream playlist(directory_ / clip.name / "index.m3u8");
    std::stringstream text;
    text << playlist.rdbuf();
    return playlist && text.str().find("#EXT-X-ENDLIST") != std::string::npos;
}

void ClipStore::make(const DemoClip& clip, const std::function<bool()>& stopRequested,
                     const std::function<void(const std::string&)>& note) const {
    WorkDirectory work(directory_, clip.name);
    const fs::path log = work.path() / "log.txt";

    // Both tools get no input, write into the log, and are killed past the limit or on a stop.
    ChildOptions options;
    options.workDir = work.path();
    options.logFile = log;
    options.timeLimit = kToolLimit;
    options.stopRequested = stopRequested;

    const ChildResult speech =
        runTool({"espeak-ng", "-v", "en-us", "-s", "160", "-w", "speech.wav", clip.speech}, options);
    // Returning on a stop destroys work, which removes the directory. A failed or timed-out
    // espeak-ng costs only the speech: the clip is still made, with silence in its place.
    if (speech.outcome == ChildResult::Outcome::Stopped) return;
    const bool withSpeech = speech.outcome == ChildResult::Outcome::Exited && speech.exitCode == 0;
    if (!withSpeech)
        note(speech.notFound()
                 ? "espeak-ng is not installed (Debian package espeak-ng); " + clip.name + " has tones only"
                 : "espeak-ng failed; " + clip.name + " has tones only: " + readTail(log));

    const ChildResult encoded = runTool(encoderCommand(clip, withSpeech), options);
    switch (encoded.outcome) {
    case ChildResult::Outcome::Stopped: return;
    // runTool has already thrown for every other start failure, so NotStarted here means ffmpeg
    // was not found.
    case ChildResult::Outcome::NotStarted:
        throw std::runtime_error("ffmpeg is not installed (Debian package ffmpeg); it makes the demo audio");
    case ChildResult::Outcome::TimedOut: throw std::runtime_error("ffmpeg took too long making " + clip.name);
    case ChildResult::Outcome::Exited:
        if (encoded.exitCode != 0)
            throw std::runtime_error("ffmpeg could not make " + clip.name + ": " + readTail(log));
    }
    // The speech file and log are removed so the renamed directory holds only the playlist and
    // segments.
    fs::remove(work.path() / "speech.wav");
    fs::remove(log);

    // Another instance may have finished first; a whole clip is never replaced.
    if (isReady(clip)) return;
    const fs::path target = directory_ / clip.name;
    std::error_code error;
    fs::remove_all(target, error);  // an incomplete leftover
    fs::rename(work.path(), target, error);
    // If the rename failed but another instance's finished clip is now in place, that clip is kept
    // and the destructor removes this work directory. Only a successful rename releases it.
    if (!error || isReady(clip)) {
        if (!error) work.release();
        return;
    }
    throw std::system_error(error, "cannot move " + clip.name + " into " + directory_.string());
}

void ClipStore::ensure(const std::vector<DemoClip>& clips, const std::function<bool()>& stopRequested,
                       const std::function<void(const std::string&)>& note) {
    // Notes pass through the mutex, so note is called by one thread at a time. Only the first
    // exception is kept. All threads are joined before it is rethrown, which the by-reference
    // captures of mutex, failure and the callbacks require; clip is copied into each thread.
    std::mutex mutex;
    std::exception_ptr failure;
    std::vector<std::thread> workers;
    for (const DemoClip& clip : clips) {
        if (isReady(clip)) continue;
        workers.emplace_back([&, clip] {
            try {
                make(clip, stopRequested, [&](const std::string& text) {
                    const std::lock_guard lock(mutex);
                    note(text);
                });
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!failure) failure = std::current_exception();
            }
        });
    }
    for (auto& worker : workers) worker.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace soramado::demo
