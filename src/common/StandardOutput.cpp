#include "common/StandardOutput.h"

#include "common/SystemError.h"

#include <stdio_ext.h>

#include <cerrno>
#include <cstdio>

namespace soramado {

std::optional<QString> closeStandardOutput() {
    const bool pending = __fpending(stdout) != 0;
    const bool failedBefore = std::ferror(stdout) != 0;
    // Flushed on its own first: the error of the last write is the one worth telling.
    errno = 0;
    const bool flushFailed = std::fflush(stdout) != 0;
    int error = errno;
    errno = 0;
    const bool closeFailed = std::fclose(stdout) != 0;
    if (!flushFailed) error = errno;
    if (!failedBefore && !flushFailed && (!closeFailed || (!pending && error == EBADF))) return std::nullopt;
    // A write that failed earlier, in the middle of the output, leaves no errno behind.
    return error != 0 ? systemErrorText(error) : QStringLiteral("an earlier write failed");
}

}  // namespace soramado
