#pragma once

#include <QString>
#include <QStringList>

namespace soramado {

// The ffmpeg arguments (after the program) that copy the sound of `streamUrl` into
// recordingFileName(title), tagged with `title`. Each value from the feed is exactly one
// argument, so nothing needs quoting.
QStringList recordArgs(const QString& streamUrl, const QString& title);

// `baseArgs` followed by the stream address as one argument, built afresh for every start.
QStringList ffplayArgs(const QStringList& baseArgs, const QString& streamUrl);

}  // namespace soramado
