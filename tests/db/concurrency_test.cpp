#include <gtest/gtest.h>
#include <QProcess>

#include "db/table.h"
#include "tempdatafolder.h"
#include "testpaths.h"

using namespace chronodex::db;

using Concurrency = TempDataFolder;

// chronodex and poll write the same tables at once: neither may fail with "database is
// locked", and nothing either wrote may be lost.
TEST_P(Concurrency, TwoProgramsAppendAndUpdateTheSameTables) {
    {
        Table system(db, "System.db");
        ASSERT_FALSE(system.open());
        ASSERT_FALSE(system.edit());
        ASSERT_FALSE(system.setValue("Count_import", 0));
        ASSERT_FALSE(system.post());
    }
    const QString helper = QStringLiteral(CHRONODEX_BINARY_DIR "/tests/db/db_concurrent_writer");
    const int perWriter = 300;
    QProcess a, b;
    a.start(helper, {"tables", dataFolder(), "1", QString::number(perWriter)});
    b.start(helper, {"tables", dataFolder(), "2", QString::number(perWriter)});
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();

    // Our connection may still serve what it read before the writers ran (the embedded store's
    // shared read snapshot, the server store's counts until the writers' notices arrive): a
    // connection opened anew reads the store as they left it.
    db.close();
    ASSERT_FALSE(db.open(dataFolder()));
    Table import(db, "Import.DB"), system(db, "System.db");
    ASSERT_FALSE(import.open());
    ASSERT_FALSE(system.open());
    EXPECT_EQ(import.recordCount(), 2 * perWriter);
    EXPECT_EQ(system.value("Count_import").toInt(), 2 * perWriter / 10);
}

STORE_KINDS(Concurrency);
