/*
 * Resolves the /proc/self/exe link once and caches the executable's folder.
 */
#include "ExecutableFolder.h"

#include <QFile>
#include <QFileInfo>

QString ExecutableFolder() {
    static const QString folder =
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    return folder;
}
