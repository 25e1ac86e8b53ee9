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

// Files saved by older systems end their lines with a CR alone; each of them is a line.
TEST(LineReader, CarriageReturnAloneEndsALine) {
    const QByteArray text = "first\rsecond\r\rfourth\r\nfifth\nsixth\rlast";
    const QList<QByteArray> expected{"first", "second", "", "fourth", "fifth", "sixth", "last"};
    for (qsizetype block : {1, 2, 3, 5, 7, 64, 1 << 20})
        EXPECT_EQ(readAll(text, block), expected) << "block " << block;
    EXPECT_EQ(readAll("one\r", 4), QList<QByteArray>{"one"});
    EXPECT_EQ(readAll("one\r\r", 1), (QList<QByteArray>{"one", ""}));
}

TEST(LineReader, EndsCleanlyOnEmptyInputAndAFinalLineEnd) {
    EXPECT_TRUE(readAll(QByteArray(), 4).isEmpty());
    EXPECT_EQ(readAll("one\r\n", 4), QList<QByteArray>{"one"});
    EXPECT_EQ(readAll("\n", 4), QList<QByteArray>{""});
}

}  // namespace
