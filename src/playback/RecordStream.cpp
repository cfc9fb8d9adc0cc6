#include "playback/RecordStream.h"

#include "common/ChildProcess.h"
#include "common/TextDecoding.h"
#include "playback/AudioCheck.h"
#include "playback/RecordingFileName.h"
#include "playback/StreamUrl.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace soramado {
namespace {

using Status = RecordingOutcome::Status;

const QString kExtension = QStringLiteral(".m4a");

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The temporary file ffmpeg writes: made here, exclusively and never through a link, and
// removed when it goes unless it was moved into place.
class TemporaryRecording {
public:
    // "<stem>.part-XXXXXX.m4a" in `directory`, the stem cut (whole characters) to fit.
    TemporaryRecording(const QString& directory, const QString& stem) {
        static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        QString shortStem;
        const qsizetype budget = kMaxFileNameBytes - QByteArray(".part-XXXXXX.m4a").size();
        for (char32_t c : stem.toUcs4()) {
            const QString piece = text::fromCodePoint(c);
            if (QFile::encodeName(shortStem + piece).size() > budget) break;
            shortStem += piece;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            QString suffix;
            for (int i = 0; i < 6; ++i)
                suffix += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
            path_ = QDir(directory).filePath(shortStem + QStringLiteral(".part-") + suffix + kExtension);
            fd_ = open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd_ >= 0 || errno != EEXIST) break;
        }
        if (fd_ < 0) error_ = errno;
    }
    ~TemporaryRecording() {
        if (fd_ >= 0) close(fd_);
        if (!kept_ && error_ == 0) unlink(QFile::encodeName(path_).constData());
    }
    TemporaryRecording(const TemporaryRecording&) = delete;
    TemporaryRecording& operator=(const TemporaryRecording&) = delete;

    bool made() const { return fd_ >= 0; }
    int error() const { return error_; }
    const QString& path() const { return path_; }

    // Whether the name still leads to the file made here, not to something put in its place.
    bool stillOurs() const {
        struct stat ours {
        }, named{};
        return fstat(fd_, &ours) == 0 && lstat(QFile::encodeName(path_).constData(), &named) == 0 &&
               S_ISREG(named.st_mode) && ours.st_dev == named.st_dev && ours.st_ino == named.st_ino;
    }
    // Puts what ffmpeg wrote on the disk before it takes the final name, so that a crash
    // afterwards cannot leave an empty file there. 0 or the error.
    int flush() const { return fsync(fd_) == 0 ? 0 : errno; }
    qint64 size() const {
        struct stat ours {};
        return fstat(fd_, &ours) == 0 ? ours.st_size : 0;
    }
    void keep() { kept_ = true; }

private:
    QString path_;
    int fd_ = -1;
    int error_ = 0;
    bool kept_ = false;
};

// "<stem>.m4a", then "<stem> (2).m4a", ... for Numbered.
QString candidateName(const QString& stem, int number) {
    return number == 1 ? stem + kExtension : QStringLiteral("%1 (%2)%3").arg(stem).arg(number).arg(kExtension);
}

// Moves the temporary file to its final name; the final path, or empty with `error` set.
QString moveIntoPlace(const TemporaryRecording& temp, const QString& directory, const QString& stem,
                      RecordingRequest::Existing existing, int& error) {
    const QByteArray from = QFile::encodeName(temp.path());
    if (existing == RecordingRequest::Existing::Replace) {
        const QString target = QDir(directory).filePath(stem + kExtension);
        // rename replaces whatever has the name, a link included, and never writes through it.
        if (std::rename(from.constData(), QFile::encodeName(target).constData()) == 0) return target;
        error = errno;
        return {};
    }
    for (int number = 1; number < 1000; ++number) {
        const QString target = QDir(directory).filePath(candidateName(stem, number));
        if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, QFile::encodeName(target).constData(), RENAME_NOREPLACE) ==
            0)
            return target;
        if (errno != EEXIST) {
            error = errno;
            return {};
        }
    }
    error = EEXIST;
    return {};
}

// What ffmpeg's log says, read line by line ("[component @ 0x...] [level] text").
class FfmpegLog {
public:
    void add(const QByteArray& raw) {
        static const QRegularExpression line(QStringLiteral(R"(^(?:\[([^\]]+?) @ 0x[0-9a-fA-F]+\] )?\[(\w+)\] (.*)$)"));
        const QString text = QString::fromUtf8(raw).trimmed();
        if (text.isEmpty()) return;
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch()) {
            lastError_ = text;
            return;
        }
        const QString component = m.captured(1);
        const QString level = m.captured(2);
        const QString message = component.isEmpty() ? m.captured(3) : component + QStringLiteral(": ") + m.captured(3);
        if (level == u"error" || level == u"fatal" || level == u"panic") lastError_ = message;
        else if (level == u"warning") lastWarning_ = message;
        // ffmpeg goes on past a segment or a playlist it cannot fetch, and still ends with 0.
        if (lostPart_.isEmpty() && level == u"warning" &&
            ((component == u"hls" && (m.captured(3).startsWith(u"Failed to open segment") ||
                                      m.captured(3).startsWith(u"Failed to reload playlist"))) ||
             (component.startsWith(u"http") && m.captured(3).startsWith(u"HTTP error"))))
            lostPart_ = message;
    }
    QString lastLine() const { return lastError_.isEmpty() ? lastWarning_ : lastError_; }
    const QString& lostPart() const { return lostPart_; }

private:
    QString lastError_;
    QString lastWarning_;
    QString lostPart_;
};

// Follows ffmpeg's -progress report; one call per block, at its "progress=" line.
class ProgressReader {
public:
    explicit ProgressReader(const std::function<void(const RecordingProgress&)>& onProgress)
        : onProgress_(onProgress) {}
    void add(const QByteArray& line) {
        const qsizetype equals = line.indexOf('=');
        if (equals < 0) return;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        bool ok = false;
        if (key == "out_time_us") {
            const double micro = value.toDouble(&ok);
            if (ok && micro >= 0) current_.recordedSeconds = micro / 1e6;
        } else if (key == "speed") {
            const double speed = QByteArray(value).replace('x', "").trimmed().toDouble(&ok);
            if (ok) current_.speed = speed;
        } else if (key == "progress" && onProgress_) {
            onProgress_(current_);
        }
    }

private:
    const std::function<void(const RecordingProgress&)>& onProgress_;
    RecordingProgress current_;
};

RecordingOutcome ended(Status status, const QString& filePath, const QString& reason) {
    RecordingOutcome outcome;
    outcome.status = status;
    outcome.filePath = filePath;
    outcome.reason = reason;
    return outcome;
}

}  // namespace

RecordingOutcome recordStream(const RecordingRequest& request,
                              const std::function<void(const RecordingProgress&)>& onProgress,
                              const std::atomic_bool* stop) {
    // "./" may guard a name from reading as an option; here the name is always in a path.
    const QString name = request.fileName.section(u'/', -1);
    const QString directory =
        QDir(request.directory.isEmpty() ? QStringLiteral(".") : request.directory).absolutePath();
    const QString finalPath = QDir(directory).filePath(name);
    const auto fail = [&](const QString& reason) { return ended(Status::Failed, finalPath, reason); };
    if (!isPlayableStreamUrl(request.streamUrl))
        return ended(Status::NotStarted, finalPath, QStringLiteral("the stream address is not an http or https URL"));
    if (!name.endsWith(kExtension) || name.startsWith(u'.') || name.contains(u'\\'))
        return ended(Status::NotStarted, finalPath, QStringLiteral("\"%1\" is not a safe file name").arg(name));
    const QString stem = name.chopped(kExtension.size());

    TemporaryRecording temp(directory, stem);
    if (!temp.made())
        return ended(Status::NotStarted, finalPath,
                     QStringLiteral("cannot create a file in %1: %2").arg(directory, systemError(temp.error())));

    const QStringList args =
        recordArgs(request.streamUrl, request.tags, temp.path(), request.ioTimeout, bool(onProgress));
    std::vector<std::string> argv{QFile::encodeName(request.ffmpegPath).toStdString()};
    for (const QString& arg : args) argv.push_back(QFile::encodeName(arg).toStdString());
    FfmpegLog log;
    ProgressReader progress(onProgress);
    const auto stopRequested = [stop] { return stop != nullptr && stop->load(); };
    ChildOptions options;
    options.outputLine = [&](std::string_view line) { progress.add(QByteArray(line.data(), qsizetype(line.size()))); };
    options.errorLine = [&](std::string_view line) { log.add(QByteArray(line.data(), qsizetype(line.size()))); };
    // Once part of the stream is lost the file will not be kept: ffmpeg need not go on, and
    // with a stream that stopped answering it would wait out every later segment in turn.
    options.stopRequested = [&] { return stopRequested() || !log.lostPart().isEmpty(); };
    const ChildResult exit = runChild(argv, options);
    if (exit.outcome == ChildResult::Outcome::NotStarted) {
        RecordingOutcome outcome = ended(Status::NotStarted, finalPath, QStringLiteral("ffmpeg cannot be started"));
        outcome.execError = true;
        return outcome;
    }

    if (stopRequested()) return ended(Status::Stopped, finalPath, QStringLiteral("stopped"));
    if (!log.lostPart().isEmpty())
        return fail(QStringLiteral("ffmpeg lost part of the stream: %1").arg(log.lostPart()));
    const QString lastLine = log.lastLine().isEmpty() ? QString() : QStringLiteral(": ") + log.lastLine();
    if (exit.outcome != ChildResult::Outcome::Exited) return fail(QStringLiteral("ffmpeg was stopped%1").arg(lastLine));
    // The runner gives 128 + the signal for a child that a signal ended.
    if (exit.exitCode > 128 && exit.exitCode <= 128 + 64)
        return fail(QStringLiteral("ffmpeg was ended by signal %1%2").arg(exit.exitCode - 128).arg(lastLine));
    if (exit.exitCode != 0)
        return fail(QStringLiteral("ffmpeg exited with status %1%2").arg(exit.exitCode).arg(lastLine));
    if (!temp.stillOurs()) return fail(QStringLiteral("the temporary file was replaced while recording"));
    if (const int error = temp.flush(); error != 0)
        return fail(QStringLiteral("the file cannot be written: %1").arg(systemError(error)));

    const AudioCheck audio = checkRecordedAudio(temp.path(), request.ffprobePath);
    if (!audio.holdsAudio) return fail(audio.problem + lastLine);
    if (request.expectedSeconds && std::abs(audio.seconds - *request.expectedSeconds) > 0.05 * *request.expectedSeconds)
        return fail(QStringLiteral("the recording is %1 s long instead of %2 s")
                        .arg(audio.seconds, 0, 'f', 1)
                        .arg(*request.expectedSeconds, 0, 'f', 1));

    int error = 0;
    const QString placed = moveIntoPlace(temp, directory, stem, request.existing, error);
    if (placed.isEmpty()) return fail(QStringLiteral("the file cannot be put in place: %1").arg(systemError(error)));
    RecordingOutcome outcome = ended(Status::Recorded, placed, {});
    outcome.bytes = temp.size();
    outcome.seconds = audio.seconds;
    temp.keep();
    return outcome;
}

QString recordingFailedMessage(const QString& title, const QString& reason) {
    return QStringLiteral("Recording \"%1\" failed: %2").arg(title, reason);
}

}  // namespace soramado
