#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <chrono>

namespace soramado {

// How long ffmpeg and ffplay wait on a silent stream before they give up, as the feed's
// fetches do.
inline constexpr std::chrono::milliseconds kStreamIoTimeout = std::chrono::seconds(30);
// What an HLS stream over http or https needs, and nothing that listens or reads local files.
inline constexpr const char* kStreamProtocols = "http,https,tcp,tls,crypto";

// The input options that bound and fence a stream: the I/O time limit (in microseconds, as
// ffmpeg counts it) and the protocols allowed.
QStringList streamInputArgs(std::chrono::milliseconds ioTimeout = kStreamIoTimeout);

// The ffmpeg arguments (after the program) that copy the sound of `streamUrl` into
// `outputFile`, with one -metadata per tag, in order. The log (info and above, each line with
// its level, no statistics) is for the caller to read; with `progress`, ffmpeg writes its progress report to
// standard output. Each value from the feed is exactly one argument, so nothing needs quoting.
QStringList recordArgs(const QString& streamUrl, const QList<QPair<QString, QString>>& tags, const QString& outputFile,
                       std::chrono::milliseconds ioTimeout = kStreamIoTimeout, bool progress = false);

// The window's recording line: tagged with `title`, written to recordingFileName(title). A
// recording runs it with a file in a private folder of that directory in place of that name.
QStringList recordArgs(const QString& streamUrl, const QString& title);

// `baseArgs`, the stream's input options and the stream address as one argument, built
// afresh for every start.
QStringList ffplayArgs(const QStringList& baseArgs, const QString& streamUrl);

}  // namespace soramado
