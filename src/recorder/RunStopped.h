#pragma once

#include <stdexcept>

namespace soramado {

// Thrown out of a wait of a run (the watch lock, a fetch, the scan of the recorded files) once
// a stop is asked for. Recorder ends the run there as stopped; it never leaves the engine.
class RunStopped : public std::runtime_error {
public:
    RunStopped() : std::runtime_error("stopped") {}
};

}  // namespace soramado
