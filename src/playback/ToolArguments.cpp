#include "playback/ToolArguments.h"

#include "playback/RecordingFileName.h"

namespace soramado {

QStringList streamInputArgs(std::chrono::milliseconds ioTimeout) {
    const auto microseconds = std::chrono::duration_cast<std::chrono::microseconds>(ioTimeout).count();
    return {QStringLiteral("-rw_timeout"), QString::number(microseconds), QStringLiteral("-protocol_whitelist"),
            QLatin1String(kStreamProtocols)};
}

QStringList recordArgs(const QString& streamUrl, const QList<QPair<QString, QString>>& tags, const QString& outputFile,
                       std::chrono::milliseconds ioTimeout, bool progress) {
    QStringList args{QStringLiteral("-y"), QStringLiteral("-http_seekable"), QStringLiteral("0")};
    args += streamInputArgs(ioTimeout);
    args +=
        {QStringLiteral("-i"), streamUrl,
         // A lost segment is only a warning to ffmpeg, and it still ends with status 0; the
         // input's length is told at info level. No statistics: they end in "\r", not in a line.
         QStringLiteral("-loglevel"), QStringLiteral("level+info"), QStringLiteral("-nostats"), QStringLiteral("-vn"),
         QStringLiteral("-bsf"), QStringLiteral("aac_adtstoasc"), QStringLiteral("-acodec"), QStringLiteral("copy")};
    for (const auto& [key, value] : tags) args += {QStringLiteral("-metadata"), key + u'=' + value};
    if (progress) args += {QStringLiteral("-progress"), QStringLiteral("pipe:1")};
    args.append(outputFile);
    return args;
}

QStringList recordArgs(const QString& streamUrl, const QString& title) {
    return recordArgs(streamUrl, {{QStringLiteral("title"), title}}, recordingFileName(title));
}

QStringList ffplayArgs(const QStringList& baseArgs, const QString& streamUrl) {
    QStringList args = baseArgs;
    args += streamInputArgs();
    args.append(streamUrl);
    return args;
}

}  // namespace soramado
