#pragma once

#include "feed/FeedClientSettings.h"

#include <QString>
#include <functional>
#include <string>

namespace soramado {

class MessageSink;
class TrafficLog;

// What the window takes from the machine it runs on. The application fills it from the real
// system; tests point it at temporary directories, loopback servers and recorders.
struct FormEnvironment {
    MessageSink* messages = nullptr;
    TrafficLog* trafficLog = nullptr;
    // Where keys.txt and ffmpegdir.txt are read.
    QString workDir = QStringLiteral(".");
    // Where ffmpeg and ffplay are looked for first.
    QString defaultFfmpegDir = QStringLiteral("/usr/bin");
    // Scheme and host of the radio web API.
    std::string apiBaseUrl;
    // Extra trusted roots and time limits of the feed requests.
    FeedClientSettings feedSettings;
    // VLC's library directory, empty when VLC is absent.
    std::function<std::string()> vlcInstallDir;
    // Asks the event loop to end once it has handled what is queued before.
    std::function<void()> requestQuit;
};

}  // namespace soramado
