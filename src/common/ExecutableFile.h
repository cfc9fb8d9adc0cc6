#pragma once

#include <QString>

namespace soramado {

// Whether `path` names a regular file (a link to one counts) that this user may run.
bool isExecutableFile(const QString& path);

}  // namespace soramado
