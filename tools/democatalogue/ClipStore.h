#pragma once

#include "democatalogue/DemoClips.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace soramado::demo {

// The demo's sound clips as HLS (AAC in MPEG-TS segments) under one directory, made with
// espeak-ng and ffmpeg the first time and reused afterwards. Each clip is made in a private
// directory and renamed into place when complete, so a clip directory that exists is whole.
class ClipStore {
public:
    explicit ClipStore(std::filesystem::path directory);

    const std::filesystem::path& directory() const noexcept { return directory_; }
    bool isReady(const DemoClip& clip) const;
    // Makes the clips that are missing, in parallel. Notes go to `note` (e.g. no espeak-ng).
    // Throws std::runtime_error with ffmpeg's complaint when a clip cannot be made.
    void ensure(const std::vector<DemoClip>& clips, const std::function<bool()>& stopRequested,
                const std::function<void(const std::string&)>& note);

private:
    void make(const DemoClip& clip, const std::function<bool()>& stopRequested,
              const std::function<void(const std::string&)>& note) const;

    std::filesystem::path directory_;
};

}  // namespace soramado::demo
