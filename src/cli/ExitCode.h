#pragma once

#include <QString>

#include <stdexcept>

namespace soramado::cli {

// What soramado-cli tells its caller; listed in --help and the README.
enum class ExitCode : int {
    Done = 0,
    NothingFound = 1,      // nothing found where something was asked for
    BadUsage = 2,          // bad usage, bad keyword, unusable settings or subscriptions file
    FeedFailure = 3,       // network or feed failure
    RecordingFailure = 4,  // recording failure (ffmpeg, target folder, library, interruption)
    LockBusy = 5,          // another run kept the library locked past the wait
    OutputFailure = 6,     // standard output could not be written (a full disk, a closed pipe)
    Alerted = 7,           // a watch run that did its work raised an alert not told before
};

inline int toInt(ExitCode code) { return static_cast<int>(code); }

// A command ends with `message` on standard error and `code` as the process's exit code.
class CliFailure : public std::runtime_error {
public:
    CliFailure(ExitCode code, const QString& message) : std::runtime_error(message.toStdString()), code_(code) {}

    ExitCode code() const noexcept { return code_; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    ExitCode code_;
};

}  // namespace soramado::cli
