#pragma once

#include <string>
#include <vector>

namespace soramado::demo {

// One sound clip of the demo: made once from speech and tones, served as HLS under
// "<name>/index.m3u8" and shared by many episodes.
struct DemoClip {
    std::string name;
    int seconds;
    std::string speech;
};

const std::vector<DemoClip>& demoClips();

}  // namespace soramado::demo
