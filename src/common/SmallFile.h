#pragma once

#include "common/SystemError.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace soramado {

// Files soramado reads from outside (its settings, the followed keywords) are a few lines.
inline constexpr qint64 kMaxSmallFileBytes = qint64{1024} * 1024;

// The whole of a small file, or nothing when there is no file at `path`. The file is opened
// without waiting (a FIFO would wait for a writer) and read only when it is a regular file of
// at most `maxBytes` (a device such as /dev/zero never ends). Throws AppError "EFOpenError"
// with a message that names the file and says what is wrong with it.
std::optional<QByteArray> readSmallFile(const QString& path, qint64 maxBytes = kMaxSmallFileBytes);

}  // namespace soramado
