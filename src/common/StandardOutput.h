#pragma once

#include <QString>

#include <optional>

namespace soramado {

// Standard output flushed and closed at the end of a program, as the GNU tools do, so that
// output lost to a full disk or a failing device is not reported as success. Returns the
// system's words for what went wrong ("No space left on device"), or nothing when all that was
// written reached its file. A standard output closed before the program started (nothing to
// write, EBADF) is no failure. A closed pipe is one only where SIGPIPE is ignored: with its
// default action the signal ends the program at the write, as it ends `seq`.
// Call it last: nothing may write to standard output afterwards.
std::optional<QString> closeStandardOutput();

}  // namespace soramado
