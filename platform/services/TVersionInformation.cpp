#include "TVersionInformation.h"

#include "ElfSection.h"
#include "VersionBlock.h"

#include <QFileInfo>

namespace {

constexpr qint64 kMaximumBlockSize = 64 * 1024;

} // namespace

TVersionInformation::TVersionInformation(const QString& fileName) {
    const QString path = QFileInfo::exists(fileName) ? fileName : QStringLiteral("/proc/self/exe");
    const auto block =
        ReadElfSection(path, QByteArrayLiteral(TRELVIK_VERSION_SECTION), kMaximumBlockSize);
    const QByteArray header =
        QByteArrayLiteral(TRELVIK_VERSION_MAGIC) + static_cast<char>(TRELVIK_VERSION_FORMAT);
    if (!block || !block->startsWith(header)) {
        return;
    }
    std::array<QString, kFieldCount> texts;
    qsizetype start = header.size();
    for (QString& text : texts) {
        const qsizetype end = block->indexOf('\0', start);
        if (end < 0) {
            return; // cut short: all texts stay empty
        }
        text = QString::fromUtf8(block->constData() + start, end - start);
        start = end + 1;
    }
    texts_ = texts;
}

QString TVersionInformation::text(int index) const {
    if (index < 0 || index >= kFieldCount) {
        index = FileVersion;
    }
    return texts_[static_cast<std::size_t>(index)];
}
