#include <gtest/gtest.h>

#include <QBuffer>

#include "import/linereader.h"

using chronodex::import::LineReader;

namespace {

QList<QByteArray> readAll(QByteArray text, qsizetype blockSize) {
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    LineReader reader(buffer, blockSize);
    QList<QByteArray> lines;
    QByteArrayView line;
    while (reader.next(&line))
        lines << line.toByteArray();
    EXPECT_FALSE(reader.failed());
    return lines;
}

// Every block size, down to one byte, splits lines (and CR LF pairs) somewhere.
TEST(LineReader, GivesTheSameLinesWhateverTheBlockSize) {
    const QByteArray text = "first\r\n\r\nsecond\nthird\r\r\nlast without end";
    const QList<QByteArray> expected{"first", "", "second", "third", "last without end"};
    for (qsizetype block : {1, 2, 3, 5, 7, 64, 1 << 20})
        EXPECT_EQ(readAll(text, block), expected) << "block " << block;
}

TEST(LineReader, EndsCleanlyOnEmptyInputAndAFinalLineEnd) {
    EXPECT_TRUE(readAll(QByteArray(), 4).isEmpty());
    EXPECT_EQ(readAll("one\r\n", 4), QList<QByteArray>{"one"});
    EXPECT_EQ(readAll("\n", 4), QList<QByteArray>{""});
}

}  // namespace
