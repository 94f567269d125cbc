#include "AtomicFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype BufferSize = 64 * 1024;

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Under a file-size limit the kernel sends SIGXFSZ, which ends the process by default; the
// program must see the failed write instead and keep its connection to the drive.
void IgnoreFileSizeSignal() {
    static const bool ignored = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)ignored;
}

// The mode a new file gets: the old file's, or what the umask allows.
mode_t ModeFor(const QByteArray& target) {
    struct stat old {};
    if (::stat(target.constData(), &old) == 0) {
        return old.st_mode & 07777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void SyncFolder(const QString& folder) {
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace

AtomicFile::AtomicFile(QString path) : path_(std::move(path)) {
    const QFileInfo info(path_);
    target_ = info.isSymLink() && !info.symLinkTarget().isEmpty() ? info.symLinkTarget()
                                                                  : info.absoluteFilePath();
}

AtomicFile::~AtomicFile() {
    discard();
}

bool AtomicFile::open() {
    IgnoreFileSizeSignal();
    discard();
    error_.clear();
    if (QFileInfo(target_).isDir()) {
        return fail(QStringLiteral("it is a folder"));
    }
    const QFileInfo info(target_);
    QByteArray pattern =
        QFile::encodeName(info.absolutePath() + QLatin1String("/.") + info.fileName()) + ".XXXXXX";
    descriptor_ = ::mkstemp(pattern.data());
    if (descriptor_ < 0) {
        return fail(SystemReason(errno));
    }
    temporary_ = QFile::decodeName(pattern);
    if (::fchmod(descriptor_, ModeFor(QFile::encodeName(target_))) != 0) {
        return fail(SystemReason(errno));
    }
    buffer_.reserve(BufferSize);
    return true;
}

bool AtomicFile::write(QByteArrayView bytes) {
    if (descriptor_ < 0) {
        return error_.isEmpty() ? fail(QStringLiteral("the file is not open")) : false;
    }
    if (buffer_.size() + bytes.size() > BufferSize && !flushBuffer()) {
        return false;
    }
    buffer_.append(bytes.data(), bytes.size());
    return true;
}

bool AtomicFile::flushBuffer() {
    const char* data = buffer_.constData();
    qsizetype left = buffer_.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor_, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(SystemReason(errno));
        }
        data += written;
        left -= written;
    }
    buffer_.clear();
    return true;
}

bool AtomicFile::commit() {
    if (descriptor_ < 0) {
        return error_.isEmpty() ? fail(QStringLiteral("the file is not open")) : false;
    }
    if (!flushBuffer()) {
        return false;
    }
    if (::fsync(descriptor_) != 0) {
        return fail(SystemReason(errno));
    }
    const int closed = ::close(descriptor_);
    descriptor_ = -1;
    if (closed != 0) {
        return fail(SystemReason(errno));
    }
    if (::rename(QFile::encodeName(temporary_).constData(),
                 QFile::encodeName(target_).constData()) != 0) {
        return fail(SystemReason(errno));
    }
    temporary_.clear();
    SyncFolder(QFileInfo(target_).absolutePath());
    return true;
}

QString AtomicFile::errorString() const {
    return error_;
}

bool AtomicFile::fail(const QString& reason) {
    if (error_.isEmpty()) {
        error_ = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path_), reason);
    }
    discard();
    return false;
}

void AtomicFile::discard() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporary_.isEmpty()) {
        ::unlink(QFile::encodeName(temporary_).constData());
        temporary_.clear();
    }
    buffer_.clear();
}

bool AtomicFile::writeFile(const QString& path, QByteArrayView bytes, QString* error) {
    AtomicFile file(path);
    const bool written = file.open() && file.write(bytes) && file.commit();
    if (!written && error) {
        *error = file.errorString();
    }
    return written;
}

bool AtomicFile::checkWritable(const QString& path, QString* error) {
    AtomicFile file(path);
    if (!file.open()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}
