/*
 * Reads the four tags of a recording by parsing its MP4 boxes first. A Read or Unreadable result
 * from that parse is final; only Unknown falls back to ffprobe, and only when a path is given.
 * askFfprobe runs ffprobe as an argument vector with a 30 s limit and an optional stop flag. It
 * collects the JSON ffprobe writes and keeps ffprobe's last non-empty error line. Trouble running
 * ffprobe maps to Unreadable (retry later), a plain failing exit status maps to Unusable, and a
 * parsed answer maps to Read.
 */
#include "playback/RecordingTags.h"

#include "common/ChildProcess.h"
#include "common/SystemError.h"
#include "playback/Mp4Tags.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <string>
#include <string_view>

namespace soramado {
namespace {

using Outcome = TagReading::Outcome;

// ffprobe reads a file's header in moments; one that is stuck must not hold the run.
constexpr std::chrono::seconds kFfprobeLimit{30};
// Four short tags as JSON; more is not read.
constexpr std::size_t kMaxAnswerBytes = 1024 * 1024;

// The tag named `key` in ffprobe's answer, whatever the case of its name (Matroska's are in
// capitals).
QString tagNamed(const QJsonObject& tags, QLatin1String key) {
    // Takes the first key that matches without regard to case, so "TITLE" matches "title"; an
    // absent tag gives an empty string.
    for (auto it = tags.begin(); it != tags.end(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0) return it.value().toString();
    return {};
}

TagReading askFfprobe(const QString& file, const QString& ffprobePath, const std::atomic_bool* stop) {
    std::string answer;
    QByteArray lastError;
    ChildOptions options;
    options.outputLine = [&](std::string_view line) {
        // The size is checked before appending, so the last line kept may pass the cap; later
        // lines are dropped. A cut-off answer then fails to parse and counts as Unreadable.
        if (answer.size() < kMaxAnswerBytes) answer.append(line).append("\n");
    };
    options.errorLine = [&](std::string_view line) {
        const QByteArray text = QByteArray(line.data(), qsizetype(line.size())).trimmed();
        // Blank lines are skipped, so the last meaningful message survives for the Unusable
        // reason.
        if (!text.isEmpty()) lastError = text;
    };
    options.timeLimit = kFfprobeLimit;
    if (stop != nullptr) options.stopRequested = [stop] { return stop->load(); };
    // Every value is its own argument and the file name comes last, encoded as the file system
    // names it.
    const ChildResult end =
        runChild({QFile::encodeName(ffprobePath).toStdString(), "-v", "error", "-show_entries",
                  "format_tags=episode_id,title,album,date", "-of", "json", QFile::encodeName(file).toStdString()},
                 options);
    switch (end.outcome) {
    case ChildResult::Outcome::NotStarted:
        return {Outcome::Unreadable,
                {},
                QStringLiteral("ffprobe could not start: %1").arg(systemErrorText(end.startError))};
    case ChildResult::Outcome::TimedOut:
        return {
            Outcome::Unreadable, {}, QStringLiteral("ffprobe did not finish within %1 s").arg(kFfprobeLimit.count())};
    case ChildResult::Outcome::Stopped: return {Outcome::Unreadable, {}, QStringLiteral("ffprobe was stopped")};
    case ChildResult::Outcome::Exited: break;
    }
    // A signal says nothing of the file (the OOM killer, a stop); an exit status does.
    if (end.exitCode > 128)
        return {Outcome::Unreadable, {}, QStringLiteral("ffprobe was ended by signal %1").arg(end.exitCode - 128)};
    // ffprobe ran and rejected the file, so it counts against the file itself, with ffprobe's last
    // error line as the reason.
    if (end.exitCode != 0)
        return {Outcome::Unusable, {}, QStringLiteral("ffprobe cannot read it: %1").arg(QString::fromUtf8(lastError))};
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(answer));
    // An empty or cut-off answer is not an object and is treated as a passing problem.
    if (!json.isObject()) return {Outcome::Unreadable, {}, QStringLiteral("ffprobe's answer could not be read")};
    // A missing format or tags section yields empty objects, so the result is Read with empty
    // tags.
    const QJsonObject tags = json.object()[QLatin1String("format")].toObject()[QLatin1String("tags")].toObject();
    return {Outcome::Read,
            {tagNamed(tags, QLatin1String("title")), tagNamed(tags, QLatin1String("album")),
             tagNamed(tags, QLatin1String("date")), tagNamed(tags, QLatin1String("episode_id"))},
            {}};
}

}  // namespace

TagReading readRecordingTags(const QString& file, const QString& ffprobePath, const std::atomic_bool* stop) {
    const Mp4TagReading boxes = readMp4Tags(Mp4Bytes::ofFile(file));
    switch (boxes.outcome) {
    case Mp4TagReading::Outcome::Read: return {Outcome::Read, boxes.tags, {}};
    case Mp4TagReading::Outcome::Unreadable: return {Outcome::Unreadable, {}, boxes.problem};
    case Mp4TagReading::Outcome::Unknown: break;
    }
    // When the boxes cannot tell and there is no ffprobe, the file is Unusable and the box
    // parser's problem is extended.
    if (ffprobePath.isEmpty())
        return {Outcome::Unusable, {}, boxes.problem + QStringLiteral(", and there is no ffprobe to read it")};
    return askFfprobe(file, ffprobePath, stop);
}

}  // namespace soramado
