#pragma once

#include "AtomicFile.h"

#include <QIODevice>

// AtomicFile as a write-only device, for writers that stream through QTextStream or QDataStream.
// Nothing reaches the target before commit(); once a write failed, the device's writes fail and
// commit() fails, and errorString() gives the first reason ("Cannot write <file>: <reason>").
class AtomicFileDevice : public QIODevice {
public:
    explicit AtomicFileDevice(const QString& path);

    // Opens for writing (the only mode it has); false and errorString() when the mode asks to
    // read or the temporary file cannot be made.
    bool open(OpenMode mode) override;
    // Flushes, syncs and renames into place; false leaves the old file untouched.
    bool commit();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    AtomicFile file_;
};
