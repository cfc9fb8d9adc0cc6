#include "democatalogue/DemoClips.h"

namespace soramado::demo {

const std::vector<DemoClip>& demoClips() {
    // Short, so that the first start stays quick and a recording test takes seconds; each
    // episode's end time is its start plus its clip's length, so the countdown matches.
    static const std::vector<DemoClip> clips{
        {"clip1", 45,
         "Welcome to the soramado demo catalogue. This is sample programme one. Everything you hear "
         "was made on this computer a moment ago, from synthetic speech and a quiet tone."},
        {"clip2", 60,
         "Good evening, and welcome to sample programme two. The soramado demo plays this clip for "
         "many episodes. Try the record mode, and an m4a file appears in your working directory."},
        {"clip3", 75,
         "This is sample programme three of the soramado demo catalogue. The countdown in the "
         "window shows the time left. Press Stop whenever you like."},
        {"clip4", 90,
         "Sample programme four. You are listening to a stream served on your own machine, over "
         "plain HTTP on the loopback address. Thank you for trying soramado."},
    };
    return clips;
}

}  // namespace soramado::demo
