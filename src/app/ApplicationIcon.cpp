/*
 * Builds the built-in icon from bundled PNGs in three sizes and puts the theme's icon before it
 * when the theme has one.
 */
#include "app/ApplicationIcon.h"

namespace soramado {

QIcon bundledApplicationIcon() {
    QIcon icon;
    for (const int size : {32, 64, 128})
        icon.addFile(QStringLiteral(":/icons/soramado-%1.png").arg(size), QSize(size, size));
    return icon;
}

QIcon applicationIcon() { return QIcon::fromTheme(QStringLiteral("soramado"), bundledApplicationIcon()); }

}  // namespace soramado
