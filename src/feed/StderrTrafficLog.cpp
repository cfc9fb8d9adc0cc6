/*
 * Writes each record as one UTF-8 line with its newline, and flushes it at once.
 */
#include "feed/StderrTrafficLog.h"

#include <cstdio>

namespace soramado {

void StderrTrafficLog::record(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

}  // namespace soramado
