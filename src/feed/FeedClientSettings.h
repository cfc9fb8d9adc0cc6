#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

namespace soramado {

struct FeedClientSettings {
    // A PEM file of certificates trusted in addition to the system's roots ("" for none).
    std::string extraCaFile;
    // Connecting, TLS handshake included.
    std::chrono::milliseconds connectTimeout{15000};
    // Longest silence from the server once connected.
    std::chrono::milliseconds readTimeout{30000};
    // The whole fetch, from connecting to the last byte: a server that keeps sending a little
    // at a time, never falling silent for long, still ends here.
    std::chrono::milliseconds totalTimeout{120000};
    // How long a redirect answer's body may take to begin; later it counts as empty.
    std::chrono::milliseconds redirectBodyWait{5000};
    // Larger bodies are refused rather than held in memory.
    std::size_t maxBodyBytes = std::size_t{64} * 1024 * 1024;
    // When set, a fetch is given up within a moment of it turning true (FeedStopped).
    const std::atomic_bool* stop = nullptr;
};

}  // namespace soramado
