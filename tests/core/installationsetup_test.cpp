/*
 * Runs InstallationSetup against temporary folders and then reads the result back through a
 * separately opened database, so the checks see what reached the disk. The calls tested here
 * return an error value that converts to true on failure, which is why success is written as
 * ASSERT_FALSE. One case sets up an empty installation twice, the other builds the demo in two
 * folders and compares their clock files.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

#include "core/installationsetup.h"
#include "db/database.h"
#include "db/table.h"

using namespace chronodex;

namespace {

// A table that fails to open is reported by name without stopping the caller; the count is still
// read afterwards.
std::int64_t countOf(db::Database& db, const char* table) {
    db::Table t(db, table);
    EXPECT_FALSE(t.open()) << table;
    return t.recordCount();
}

TEST(InstallationSetup, NewFolderHasEveryTableBothLanguagesAndAnEmptySystemRecord) {
    QTemporaryDir dir;
    db::AliasStore aliases(dir.filePath("c.ini"));
    core::InstallationSetup setup;
    setup.dataFolder = dir.filePath("data");
    QStringList report;
    ASSERT_FALSE(setup.run(aliases, &report));
    EXPECT_EQ(aliases.path("QTA"), dir.filePath("data"));
    EXPECT_EQ(aliases.driver("QTA Export"), "DBASE");
    EXPECT_TRUE(QFile::exists(dir.filePath("data/export/poin01.dbf")));
    db::Database db;
    ASSERT_FALSE(db.open(dir.filePath("data")));
    EXPECT_EQ(countOf(db, "Lang.DB"), 2);
    EXPECT_EQ(countOf(db, "System.db"), 0);
    EXPECT_EQ(countOf(db, "Card.DB"), 0);
    // A second run keeps what is there and adds nothing.
    ASSERT_FALSE(setup.run(aliases, &report));
    // countOf opens a fresh Table, so this count is taken after the second run even though db was
    // opened before it.
    EXPECT_EQ(countOf(db, "Lang.DB"), 2);
}

TEST(InstallationSetup, DemoIsRealisticAndReproducible) {
    QTemporaryDir dir;
    QByteArray firstFiles;
    for (const char* name : {"a", "b"}) {
        db::AliasStore aliases(dir.filePath(QString("%1.ini").arg(name)));
        core::InstallationSetup setup;
        setup.dataFolder = dir.filePath(name);
        setup.demo = true;
        // A fixed day keeps the demo independent of the machine's clock, which the dates and the
        // comparison below rely on.
        setup.today = QDate(2026, 12, 15);
        QStringList report;
        ASSERT_FALSE(setup.run(aliases, &report));
        db::Database db;
        ASSERT_FALSE(db.open(setup.dataFolder));
        EXPECT_EQ(countOf(db, "System.db"), 1);
        EXPECT_EQ(countOf(db, "Model.DB"), 3);
        EXPECT_EQ(countOf(db, "Card.DB"), 40);
        EXPECT_EQ(countOf(db, "Poll_setup.db"), 3);
        EXPECT_EQ(countOf(db, "Code.db"), 3);
        db::Table cards(db, "Card.DB");
        ASSERT_FALSE(cards.open());
        // The filter narrows recordCount from the 40 cards to the 2 that satisfy CSuper.
        ASSERT_FALSE(cards.setFilter(db::Condition::field("CSuper")));
        EXPECT_EQ(cards.recordCount(), 2);

        QByteArray files;
        const QDir archive(setup.dataFolder + "/Archive");
        // Sorting by name fixes the order of concatenation; otherwise equal folders could give
        // different byte strings.
        for (const QString& f : archive.entryList({"*.dat"}, QDir::Files, QDir::Name)) {
            QFile file(archive.filePath(f));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            // The file name goes into the bytes too, so a renamed file also breaks the comparison.
            files += f.toLatin1() + file.readAll();
        }
        EXPECT_EQ(archive.entryList({"*.dat"}).size(), 30);  // 10 working days, 3 clocks
        EXPECT_TRUE(files.contains("\"A\",\"001\",\"1\",\"261202\",\"1740\""));
        EXPECT_TRUE(files.contains("\"12\",\"0\",\"1630\""));
        // An empty firstFiles marks the first pass, which stores; the second pass compares.
        if (firstFiles.isEmpty())
            firstFiles = files;
        else
            EXPECT_EQ(files, firstFiles);
    }
}

}  // namespace
