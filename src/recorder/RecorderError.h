#pragma once

#include <QString>

#include <exception>
#include <stdexcept>
#include <string>

namespace soramado {

// Why a run ended before it could do what was asked. Code branches on the kind; each front end
// words it itself (the message is plain English, for a log).
enum class RecorderErrorKind {
    LockBusy,             // another run kept the watch lock past the wait; the message names its holder
    NoFfmpeg,             // no ffmpeg to record with
    TargetUnusable,       // the target folder cannot be made or written; the message names it
    CatalogueUnreadable,  // a feed the run needed could not be fetched or read: url() and cause()
};

// A failure that ends a run. A library, lock file or subscriptions file that cannot be used
// ends it with the AppError those throw instead (LibraryError, EEncodingError, EFOpenError).
class RecorderError : public std::runtime_error {
public:
    RecorderError(RecorderErrorKind kind, const QString& message);
    // CatalogueUnreadable: the address asked for, and what the fetch or the walk over the feed
    // threw (FeedRequestError, FeedStatusError, or an AppError of the walk).
    RecorderError(std::string url, std::exception_ptr cause, const QString& message);

    RecorderErrorKind kind() const noexcept { return kind_; }
    QString message() const { return QString::fromUtf8(what()); }
    const std::string& url() const noexcept { return url_; }
    // Rethrow it to read it as its own type; null for the other kinds.
    const std::exception_ptr& cause() const noexcept { return cause_; }

private:
    RecorderErrorKind kind_;
    std::string url_;
    std::exception_ptr cause_;
};

}  // namespace soramado
