#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "db/catalogue.h"
#include "paradoxwriter.h"

namespace {

using namespace chronodex;

QByteArray written(const QString& file, bool direct, int rows, int blockKilobytes) {
    const db::TableDef& code = *db::Catalogue::find(u"Code.db");
    chronodex::testing::ParadoxTableWriter writer;
    writer.setWriteBlocksDirectly(direct);
    EXPECT_TRUE(writer.create(file, chronodex::testing::paradoxColumns(code), 1252, 1, blockKilobytes));
    for (int i = 0; i < rows; ++i)
        EXPECT_TRUE(writer.append({i, QStringLiteral("Code %1 é").arg(i)}));
    EXPECT_TRUE(writer.close());
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // pxlib leaves its own memory addresses in the header, which differ from run to run: compare
    // the header's figures that the blocks change (record count, blocks, first, last and highest
    // block), and the data blocks whole.
    const int headerSize = bytes.size() > 3 ? (quint8(bytes[2]) | quint8(bytes[3]) << 8) : 0;
    return bytes.left(0x12) + bytes.mid(0x3A, 2) + bytes.mid(headerSize);
}

// The benchmark's large tables are laid out block by block by the test writer itself; they must
// be the files pxlib writes record by record, for a table ending in a full block and in a
// partly filled one, and for an empty one.
TEST(ParadoxWriter, BlocksLaidOutDirectlyAreThoseOfPxlib) {
    QTemporaryDir dir;
    // pxlib's own block size (70 records to a block here), and the benchmark's 32 KB (which
    // pxlib writes in the header only with the first record).
    for (int kilobytes : {0, 32}) {
        for (int rows : {0, 1, 70, 140, 200, 1200}) {
            if (kilobytes > 0 && rows == 0)
                continue;
            const QString name = QStringLiteral("%1-%2-%3.db").arg(kilobytes).arg(rows);
            const QByteArray byPxlib = written(dir.filePath(name.arg("pxlib")), false, rows, kilobytes);
            const QByteArray direct = written(dir.filePath(name.arg("direct")), true, rows, kilobytes);
            EXPECT_EQ(byPxlib.size(), direct.size()) << kilobytes << " KB, " << rows << " rows";
            EXPECT_TRUE(byPxlib == direct) << kilobytes << " KB, " << rows << " rows";
        }
    }
}

}  // namespace
