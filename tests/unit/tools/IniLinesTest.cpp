#include "IniLines.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The line a message names must be the line an editor shows, whichever line ending the file has:
// the reader ends a line at CRLF, LF and a lone CR alike.
TEST(IniLines, CountsLinesAsTheReaderSplitsThem) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("blocks.ref"));
    const auto write = [&path](const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    };
    const QByteArray lines[] = {"; blocks", "[Block]", "1/0=5", "", "[Motor]", " Kp = x "};
    for (const QByteArray& newline : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r")}) {
        QByteArray content;
        for (const QByteArray& line : lines) {
            content += line + newline;
        }
        write(content);
        EXPECT_EQ(ini_lines::LineOf(path, "block", "1/0"), 3) << newline.size();
        EXPECT_EQ(ini_lines::LineOf(path, "MOTOR", "kp"), 6) << newline.size();
        EXPECT_EQ(ini_lines::LineOf(path, "Block", "Kp"), 0) << newline.size();
    }
    write("[Block]\r1/0=5\r\n\n\r2/0=x\r");
    EXPECT_EQ(ini_lines::LineOf(path, "Block", "2/0"), 5);
    EXPECT_EQ(ini_lines::LineOf(dir.filePath(QStringLiteral("absent.ref")), "Block", "1/0"), 0);
}

} // namespace
