/*
 * Writes each fuzz input to a file in one temporary folder per process, so the loaders can open it
 * by name. The folder goes on /dev/shm when that is a writable directory, otherwise in the system
 * temporary path.
 */
#include "FuzzInputFile.h"

#include "AtomicFile.h"

#include <QByteArrayView>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

QString FolderBase() {
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    return memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
}

} // namespace

QString FuzzInputFile(const std::uint8_t* data, std::size_t size, const QString& fileName) {
    // Static, so the folder is made on the first call and QTemporaryDir removes it when the
    // process ends. Every call with the same fileName writes to the same path.
    static const QTemporaryDir folder(FolderBase() + QStringLiteral("/trelvik-fuzz-XXXXXX"));
    const QString path = folder.filePath(fileName);
    QString error;
    if (!folder.isValid() ||
        !AtomicFile::writeFile(path, QByteArrayView(data, static_cast<qsizetype>(size)), &error)) {
        // A harness that cannot hand over its input would report every run as a pass.
        std::fprintf(stderr, "cannot write the fuzz input %s: %s\n", qPrintable(path),
                     qPrintable(error));
        std::abort();
    }
    return path;
}
