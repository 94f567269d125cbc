#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The one way the program writes a file: the bytes go to a temporary file beside the target,
// which is flushed, checked, synced to the disk and then renamed over the target. Whatever fails
// on the way (no space, a file-size limit, a missing folder, no right to write), the old file
// stays as it was and errorString() says why. QSaveFile is not enough: with Qt 6.4 its commit()
// reports success after a buffered write ran out of space.
//
// A writer that is destroyed without commit() removes its temporary file.
class AtomicFile {
public:
    explicit AtomicFile(QString path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file; false if the target's folder cannot take it.
    bool open();
    // Appends bytes; false once anything failed (the first reason is kept).
    bool write(QByteArrayView bytes);
    // Flushes, syncs and renames into place; false leaves the old file untouched.
    bool commit();
    // "Cannot write <file>: <reason>" after a failure.
    QString errorString() const;

    // The whole file at once.
    static bool writeFile(const QString& path, QByteArrayView bytes, QString* error = nullptr);
    // Whether a file could be written at path, checked before a long piece of work (a recording,
    // reading a whole parameter set) rather than after it; leaves nothing behind.
    static bool checkWritable(const QString& path, QString* error = nullptr);

private:
    bool fail(const QString& reason);
    bool flushBuffer();
    void discard();

    QString path_;   // the target as given, for messages
    QString target_; // the file that is replaced (a symbolic link is followed)
    QString temporary_;
    int descriptor_ = -1;
    QByteArray buffer_;
    QString error_;
};
