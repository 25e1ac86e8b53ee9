#include <gtest/gtest.h>

#include <QBuffer>
#include <cstring>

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

namespace {

// A device that never ends and holds no line end, as /dev/zero; it counts what it handed out.
class EndlessZeros : public QIODevice {
public:
    qint64 handedOut = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        std::memset(data, 0, size_t(maxSize));
        handedOut += maxSize;
        return maxSize;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
};

// A line longer than allowed ends the reading at once: the reader holds no more than the limit
// and a block, however much the device could give.
TEST(LineReader, EndlessLineStopsAtTheLimitInBoundedMemory) {
    EndlessZeros zeros;
    ASSERT_TRUE(zeros.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    LineReader reader(zeros, 4096, 1024);
    QByteArrayView line;
    EXPECT_FALSE(reader.next(&line));
    EXPECT_TRUE(reader.tooLong());
    EXPECT_FALSE(reader.failed());
    EXPECT_LE(zeros.handedOut, 1024 + 4096);
    EXPECT_FALSE(reader.next(&line)) << "nothing is read after the refused line";
}

// The limit holds for a line however its end falls: LF, CR LF, a CR alone, the end of the data.
TEST(LineReader, LinesUpToTheLimitPassAndALongerOneIsRefused) {
    for (const QByteArray& end : {QByteArray("\n"), QByteArray("\r\n"), QByteArray("\r"), QByteArray()}) {
        for (qsizetype block : {1, 7, 1 << 20}) {
            QByteArray text = QByteArray(10, 'a') + "\n" + QByteArray(16, 'b') + end;
            QBuffer fits(&text);
            fits.open(QIODevice::ReadOnly);
            LineReader ok(fits, block, 16);
            QByteArrayView line;
            ASSERT_TRUE(ok.next(&line));
            ASSERT_TRUE(ok.next(&line)) << "block " << block;
            EXPECT_EQ(line.size(), 16);
            EXPECT_FALSE(ok.tooLong());

            QByteArray longer = QByteArray(10, 'a') + "\n" + QByteArray(17, 'b') + end;
            QBuffer over(&longer);
            over.open(QIODevice::ReadOnly);
            LineReader refused(over, block, 16);
            ASSERT_TRUE(refused.next(&line));
            EXPECT_FALSE(refused.next(&line)) << "block " << block;
            EXPECT_TRUE(refused.tooLong()) << "block " << block;
        }
    }
}

}  // namespace
