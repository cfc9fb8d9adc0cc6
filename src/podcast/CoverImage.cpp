/*
 * Reads the cover PNG from the Qt resource and gives an empty array when the resource cannot be
 * opened.
 */
#include "podcast/CoverImage.h"

#include <QFile>

namespace soramado {

QByteArray coverImagePng() {
    QFile file(QStringLiteral(":/podcast/cover.png"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace soramado
