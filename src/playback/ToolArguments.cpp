#include "playback/ToolArguments.h"

#include "playback/RecordingFileName.h"

namespace soramado {

QStringList recordArgs(const QString& streamUrl, const QString& title) {
    return {QStringLiteral("-y"),
            QStringLiteral("-http_seekable"), QStringLiteral("0"),
            QStringLiteral("-i"), streamUrl,
            QStringLiteral("-loglevel"), QStringLiteral("quiet"),
            QStringLiteral("-vn"),
            QStringLiteral("-bsf"), QStringLiteral("aac_adtstoasc"),
            QStringLiteral("-acodec"), QStringLiteral("copy"),
            QStringLiteral("-metadata"), QStringLiteral("title=") + title,
            recordingFileName(title)};
}

QStringList ffplayArgs(const QStringList& baseArgs, const QString& streamUrl) {
    QStringList args = baseArgs;
    args.append(streamUrl);
    return args;
}

}  // namespace soramado
