/*
 * Checks that a path is a runnable file, following any link.
 */
#include "common/ExecutableFile.h"

#include <QFileInfo>

namespace soramado {

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

}  // namespace soramado
