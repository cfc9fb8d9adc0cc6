/*
 * Reads a recording's stream and format facts by running ffprobe and parsing its JSON output into
 * an AudioProbe. A timeout gives an empty probe. Missing members leave their fields empty or zero.
 */
#include "AudioProbe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace soramado::test {

AudioProbe probeAudio(const QString& file) {
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {"-v", "error", "-show_entries", "stream=codec_name,codec_type:format=duration:format_tags=title",
                   "-of", "json", file});
    // After the timeout the process is killed and then waited for briefly, so that it is reaped
    // before the empty probe is returned.
    if (!ffprobe.waitForFinished(30000)) {
        ffprobe.kill();
        ffprobe.waitForFinished(5000);
        return {};
    }
    const QJsonObject root = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
    const QJsonArray streams = root.value("streams").toArray();
    const QJsonObject format = root.value("format").toObject();
    AudioProbe result;
    // The codec is filled only when ffprobe lists exactly one stream and that stream is audio.
    // Otherwise it stays empty.
    if (streams.size() == 1 && streams.at(0).toObject().value("codec_type") == "audio")
        result.codec = streams.at(0).toObject().value("codec_name").toString();
    // ffprobe writes the duration as a JSON string, so it is read as text and converted; a missing
    // value becomes 0.
    result.seconds = format.value("duration").toString().toDouble();
    result.title = format.value("tags").toObject().value("title").toString();
    return result;
}

}  // namespace soramado::test
