#include "AtomicFileDevice.h"

AtomicFileDevice::AtomicFileDevice(const QString& path) : file_(path) {}

bool AtomicFileDevice::open(OpenMode mode) {
    if (mode & QIODevice::ReadOnly) {
        setErrorString(QStringLiteral("a file being written cannot be read"));
        return false;
    }
    if (!file_.open()) {
        setErrorString(file_.errorString());
        return false;
    }
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool AtomicFileDevice::commit() {
    const bool committed = isOpen() && file_.commit();
    close();
    setErrorString(file_.errorString());
    return committed;
}

qint64 AtomicFileDevice::readData(char*, qint64) {
    return -1;
}

qint64 AtomicFileDevice::writeData(const char* data, qint64 size) {
    if (!file_.write(QByteArrayView(data, size))) {
        setErrorString(file_.errorString());
        return -1;
    }
    return size;
}
