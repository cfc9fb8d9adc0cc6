#include "playback/RecordStream.h"

#include "common/ChildProcess.h"
#include "common/SystemError.h"
#include "common/UniqueFd.h"
#include "playback/AudioCheck.h"
#include "playback/RecordingFileName.h"
#include "playback/StreamUrl.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace soramado {
namespace {

using Status = RecordingOutcome::Status;

const QString kExtension = QStringLiteral(".m4a");

// The name of the file ffmpeg writes in the private folder.
constexpr const char* kTemporaryName = RecordingFolder::kRecordingName;
// The widest number a Numbered recording takes, so that a stem cut to fit it fits them all.
const QString kWidestNumber = QStringLiteral(" (999)");

// The file ffmpeg writes, made here inside a private folder of the target directory; removed
// with that folder when it goes unless it was moved into place.
class TemporaryRecording {
public:
    explicit TemporaryRecording(const QString& directory) : folder_(directory) {
        if (!folder_.made()) {
            error_ = folder_.error();
            return;
        }
        file_.reset(::openat(folder_.fd(), kTemporaryName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file_) error_ = errno;
    }

    bool made() const { return static_cast<bool>(file_); }
    int error() const { return error_; }
    // The private folder, which the writer must keep open.
    int folderFd() const { return folder_.fd(); }
    int fd() const { return file_.get(); }
    // Where ffmpeg writes: through the descriptor of the private folder, never its name.
    QString pathForWriter() const {
        return QStringLiteral("/proc/self/fd/%1/%2").arg(folder_.fd()).arg(QLatin1String(kTemporaryName));
    }

    // Whether `directory` still names the folder the recording was begun in, and the private
    // folder is still in it: removed or renamed meanwhile, the final name would be written
    // where that path no longer leads.
    bool folderStillAt(const QString& directory) const {
        struct stat parent {
        }, named{}, own{};
        return ::fstat(folder_.parentFd(), &parent) == 0 &&
               ::stat(QFile::encodeName(directory).constData(), &named) == 0 && parent.st_dev == named.st_dev &&
               parent.st_ino == named.st_ino && parent.st_nlink > 0 && ::fstat(folder_.fd(), &own) == 0 &&
               own.st_nlink > 0;
    }

    // Whether the name still leads to the file made here, not to something put in its place.
    bool stillOurs() const {
        struct stat ours {
        }, named{};
        return ::fstat(file_.get(), &ours) == 0 &&
               ::fstatat(folder_.fd(), kTemporaryName, &named, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(named.st_mode) &&
               ours.st_dev == named.st_dev && ours.st_ino == named.st_ino;
    }
    // Puts what ffmpeg wrote on the disk before it takes the final name, so that a crash
    // afterwards cannot leave an empty file there. 0 or the error.
    int flush() const { return ::fsync(file_.get()) == 0 ? 0 : errno; }
    qint64 size() const {
        struct stat ours {};
        return ::fstat(file_.get(), &ours) == 0 ? ours.st_size : 0;
    }

    // Moves the file to `name` in the target directory: over what is there, or only to a
    // free name. 0 or the error.
    int moveTo(const QString& name, bool replace) const {
        const QByteArray target = QFile::encodeName(name);
        // rename replaces whatever has the name, a link included, and never writes through it.
        const int moved = ::renameat2(folder_.fd(), kTemporaryName, folder_.parentFd(), target.constData(),
                                      replace ? 0 : RENAME_NOREPLACE);
        return moved == 0 ? 0 : errno;
    }

private:
    RecordingFolder folder_;
    UniqueFd file_;
    int error_ = 0;
};

// "<stem>.m4a", then "<stem> (2).m4a", ... for Numbered.
QString candidateName(const QString& stem, int number) {
    return number == 1 ? stem + kExtension : QStringLiteral("%1 (%2)%3").arg(stem).arg(number).arg(kExtension);
}

// Moves the temporary file to its final name; the final path, or empty with `error` set.
QString moveIntoPlace(const TemporaryRecording& temp, const QString& directory, const QString& stem,
                      RecordingRequest::Existing existing, int& error) {
    if (existing == RecordingRequest::Existing::Replace) {
        error = temp.moveTo(stem + kExtension, true);
        return error == 0 ? QDir(directory).filePath(stem + kExtension) : QString();
    }
    for (int number = 1; number < 1000; ++number) {
        error = temp.moveTo(candidateName(stem, number), false);
        if (error == 0) return QDir(directory).filePath(candidateName(stem, number));
        if (error != EEXIST) return {};
    }
    error = EEXIST;
    return {};
}

// Whether a line of ffmpeg's log says that part of the stream was not fetched. ffmpeg 5.1
// goes on past a segment or a playlist it cannot fetch, or one cut short, and still ends
// with status 0.
bool tellsOfALostPart(const QString& component, const QString& text) {
    struct Sign {
        const char* component;
        const char* text;
    };
    static const Sign kSigns[] = {
        {"http", "HTTP error"},
        {"http", "Stream ends prematurely"},
        {"hls", "Failed to open segment"},
        {"hls", "Failed to reload playlist"},
        {"hls", "Failed to open an initialization section"},
        {"hls", "Error when loading first segment"},
        {"hls", "Unable to open key file"},
        {"hls", "Unable to read key file"},
        // A live playlist that moved on before its segments were fetched.
        {"hls", "skipping "},
    };
    for (const Sign& sign : kSigns)
        if (component.startsWith(QLatin1String(sign.component)) && text.startsWith(QLatin1String(sign.text)))
            return true;
    return false;
}

// What ffmpeg's log says, read line by line ("[component @ 0x...] [level] text").
class FfmpegLog {
public:
    void add(const QByteArray& raw) {
        static const QRegularExpression line(QStringLiteral(R"(^(?:\[([^\]]+?) @ 0x[0-9a-fA-F]+\] )?\[(\w+)\] (.*)$)"));
        static const QRegularExpression duration(
            QStringLiteral(R"(^\s*Duration: (?:(\d+):(\d\d):(\d\d(?:\.\d+)?)|N/A))"));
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
        if (lostPart_.isEmpty() && (level == u"warning" || level == u"error") &&
            tellsOfALostPart(component, m.captured(3)))
            lostPart_ = message;
        // The input's length, printed once at info level: the sum of the playlist's #EXTINF
        // when it ends, "N/A" when it never does.
        if (!inputKnown_ && level == u"info" && component.isEmpty()) {
            const QRegularExpressionMatch d = duration.match(m.captured(3));
            if (d.hasMatch()) {
                inputKnown_ = true;
                if (d.capturedLength(1) > 0)
                    streamSeconds_ =
                        d.captured(1).toDouble() * 3600 + d.captured(2).toDouble() * 60 + d.captured(3).toDouble();
            }
        }
    }
    QString lastLine() const { return lastError_.isEmpty() ? lastWarning_ : lastError_; }
    const QString& lostPart() const { return lostPart_; }
    // Whether the input's length was printed, and what it was.
    bool inputKnown() const { return inputKnown_; }
    std::optional<double> streamSeconds() const { return streamSeconds_; }

private:
    QString lastError_;
    QString lastWarning_;
    QString lostPart_;
    bool inputKnown_ = false;
    std::optional<double> streamSeconds_;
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
    QString stem = name.chopped(kExtension.size());
    // Cut now, so that the numbered name is known to fit before the stream is fetched.
    if (request.existing == RecordingRequest::Existing::Numbered)
        stem = cutToEncodedBytes(stem, kMaxFileNameBytes - encodedBytes(kWidestNumber + kExtension));

    TemporaryRecording temp(directory);
    if (!temp.made())
        return ended(Status::NotStarted, finalPath,
                     QStringLiteral("cannot create a file in %1: %2").arg(directory, systemErrorText(temp.error())));

    const QStringList args =
        recordArgs(request.streamUrl, request.tags, temp.pathForWriter(), request.ioTimeout, bool(onProgress));
    std::vector<std::string> argv{QFile::encodeName(request.ffmpegPath).toStdString()};
    for (const QString& arg : args) argv.push_back(QFile::encodeName(arg).toStdString());
    FfmpegLog log;
    ProgressReader progress(onProgress);
    const auto stopRequested = [stop] { return stop != nullptr && stop->load(); };
    const std::optional<double> slot = request.slot();
    // How long this recording may run: the slot and a margin once the playlist is known never
    // to end, and in any case the longest recording.
    const auto started = std::chrono::steady_clock::now();
    bool overran = false;
    const auto overRunning = [&] {
        using Seconds = std::chrono::duration<double>;
        const Seconds ran = std::chrono::steady_clock::now() - started;
        Seconds limit = request.longestRecording;
        if (log.inputKnown() && !log.streamSeconds() && slot)
            limit = std::min(limit, Seconds(Seconds(*slot * 1.1) + request.endlessMargin));
        else if (log.streamSeconds()) limit = std::max(limit, Seconds(2 * *log.streamSeconds()));
        overran = overran || ran > limit;
        return overran;
    };
    ChildOptions options;
    options.keepOpen = {temp.folderFd()};
    options.outputLine = [&](std::string_view line) { progress.add(QByteArray(line.data(), qsizetype(line.size()))); };
    options.errorLine = [&](std::string_view line) { log.add(QByteArray(line.data(), qsizetype(line.size()))); };
    // Once part of the stream is lost the file will not be kept: ffmpeg need not go on, and
    // with a stream that stopped answering it would wait out every later segment in turn.
    options.stopRequested = [&] { return stopRequested() || !log.lostPart().isEmpty() || overRunning(); };
    const ChildResult exit = runChild(argv, options);
    if (exit.outcome == ChildResult::Outcome::NotStarted) {
        RecordingOutcome outcome = ended(Status::NotStarted, finalPath, QStringLiteral("ffmpeg cannot be started"));
        outcome.execError = true;
        return outcome;
    }

    const auto withLengths = [&](RecordingOutcome outcome) {
        outcome.streamSeconds = log.streamSeconds();
        outcome.slotSeconds = slot;
        return outcome;
    };
    const auto failWithLengths = [&](const QString& reason) { return withLengths(fail(reason)); };
    if (stopRequested()) return withLengths(ended(Status::Stopped, finalPath, QStringLiteral("stopped")));
    const auto folderGone = [&] {
        RecordingOutcome outcome = failWithLengths(
            QStringLiteral("the folder %1 went away while recording (removed or renamed)").arg(directory));
        outcome.folderGone = true;
        return outcome;
    };
    // Whatever ffmpeg made of it (it cannot open its file in a folder removed), that is what
    // happened.
    if (!temp.folderStillAt(directory)) return folderGone();
    if (!log.lostPart().isEmpty())
        return failWithLengths(QStringLiteral("ffmpeg lost part of the stream: %1").arg(log.lostPart()));
    const auto ranFor = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
    if (overran && log.inputKnown() && !log.streamSeconds())
        return failWithLengths(
            QStringLiteral("the stream's playlist never ends; stopped after %1 s").arg(ranFor.count()));
    if (overran)
        return failWithLengths(QStringLiteral("the recording took too long; stopped after %1 s").arg(ranFor.count()));
    const QString lastLine = log.lastLine().isEmpty() ? QString() : QStringLiteral(": ") + log.lastLine();
    if (exit.outcome != ChildResult::Outcome::Exited)
        return failWithLengths(QStringLiteral("ffmpeg was stopped%1").arg(lastLine));
    // The runner gives 128 + the signal for a child that a signal ended.
    if (exit.exitCode > 128 && exit.exitCode <= 128 + 64)
        return failWithLengths(
            QStringLiteral("ffmpeg was ended by signal %1%2").arg(exit.exitCode - 128).arg(lastLine));
    if (exit.exitCode != 0)
        return failWithLengths(QStringLiteral("ffmpeg exited with status %1%2").arg(exit.exitCode).arg(lastLine));
    if (!temp.stillOurs()) return failWithLengths(QStringLiteral("the temporary file was replaced while recording"));
    if (const int error = temp.flush(); error != 0)
        return failWithLengths(QStringLiteral("the file cannot be written: %1").arg(systemErrorText(error)));

    const AudioCheck audio = checkRecordedAudio(temp.fd(), request.ffprobePath, stop);
    if (stopRequested()) return withLengths(ended(Status::Stopped, finalPath, QStringLiteral("stopped")));
    if (!audio.holdsAudio) return failWithLengths(audio.problem + lastLine);
    // Short of its stream by more than this, a recording lost part of it; the stall on the
    // last segment that ffmpeg reports nowhere ends so. 0.05 s: about two AAC frames, for
    // very short streams.
    if (const auto stream = log.streamSeconds();
        stream && std::abs(audio.seconds - *stream) > std::max(0.02 * *stream, 0.05))
        return failWithLengths(QStringLiteral("the recording holds %1 s of the stream's %2 s")
                                   .arg(audio.seconds, 0, 'f', 1)
                                   .arg(*stream, 0, 'f', 1));

    int error = 0;
    const QString placed = moveIntoPlace(temp, directory, stem, request.existing, error);
    // Moved away in the moment before the file took its name: the file cannot be put there, or
    // is in the folder where the path that would be noted no longer leads.
    if (!temp.folderStillAt(directory)) return folderGone();
    if (placed.isEmpty())
        return failWithLengths(QStringLiteral("the file cannot be put in place: %1").arg(systemErrorText(error)));
    RecordingOutcome outcome = withLengths(ended(Status::Recorded, placed, {}));
    outcome.bytes = temp.size();
    outcome.seconds = audio.seconds;
    return outcome;
}

QString recordingFailedMessage(const QString& title, const QString& reason) {
    return QStringLiteral("Recording \"%1\" failed: %2").arg(title, reason);
}

}  // namespace soramado
