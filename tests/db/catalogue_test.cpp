#include <gtest/gtest.h>

#include "db/catalogue.h"
#include "db/database.h"

using namespace chronodex::db;

TEST(Catalogue, HoldsTheFourteenTablesWithTheirLayouts) {
    EXPECT_EQ(Catalogue::tables().size(), 14);
    const TableDef* lang = Catalogue::find(u"Lang.DB");
    ASSERT_TRUE(lang);
    EXPECT_EQ(lang->fields.size(), 210);
    EXPECT_EQ(lang->fields.first().name, "Lang_id");
    EXPECT_EQ(lang->fields.last().name, "MHlpAbout");
    EXPECT_EQ(lang->fields[lang->fieldIndex(u"Zsup_pcn")].size, 240);
    const TableDef* model = Catalogue::find(u"model.db");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->fields.size(), 63);
    EXPECT_EQ(model->fields[62].name, "Din60");
    EXPECT_EQ(Catalogue::find(u"punch.DB")->fields.size(), 35);
    EXPECT_EQ(Catalogue::find(u"System.db")->fields.size(), 22);
    EXPECT_EQ(Catalogue::find(u"Poll_setup.db")->fields.size(), 19);
}

TEST(Catalogue, FileNamesMatchWithoutRegardToCase) {
    for (const char* pair :
         {"Card.DB|Card.db", "Hrsdept.DB|hrsdept.db", "System.db|SYSTEM.DB", "Import.DB|import.db"}) {
        const QStringList names = QString::fromLatin1(pair).split('|');
        EXPECT_EQ(Catalogue::find(names[0]), Catalogue::find(names[1])) << pair;
        EXPECT_NE(Catalogue::find(names[0]), nullptr) << pair;
    }
    const TableDef* def = nullptr;
    const DbError e = Database::tableDef("Cards.db", &def);
    EXPECT_EQ(e.code, DbError::Code::UnknownTable);
    EXPECT_TRUE(e.message.contains("Cards.db"));
}

TEST(Catalogue, KeysAndNamedIndexes) {
    const TableDef* card = Catalogue::find(u"Card.DB");
    EXPECT_EQ(card->primary.fields, (QList<int>{0, 1, 2, 3, 4, 5}));
    ASSERT_TRUE(card->findIndex(u"ixcardnumcar"));
    EXPECT_EQ(card->findIndex(u"ixCardNumCar")->fields, (QList<int>{0, 2}));
    const TableDef* import = Catalogue::find(u"Import.DB");
    const IndexDef* punchTime = import->findIndex(u"ixImportPunchTime");
    ASSERT_TRUE(punchTime);
    EXPECT_EQ(punchTime->fields, (QList<int>{import->fieldIndex(u"Id"), 0, 2, 3}));
    EXPECT_TRUE(Catalogue::find(u"punch.DB")->findIndex(u"ixPunchSuccRsp"));
    EXPECT_FALSE(Catalogue::find(u"System.db")->hasKey());
    EXPECT_EQ(Catalogue::find(u"Model.DB")->findIndexByFields({"Num_succ", "Model"}),
              &Catalogue::find(u"Model.DB")->primary);
    // Only an index made of a unique key's first fields is left to the primary index.
    EXPECT_TRUE(import->findIndex(u"ixImportCard")->keptByPrimary);
    EXPECT_TRUE(card->findIndex(u"ixCardNumEmp")->keptByPrimary);
    EXPECT_FALSE(card->findIndex(u"ixCardNumCar")->keptByPrimary);
    EXPECT_FALSE(Catalogue::find(u"punch.DB")->findIndex(u"ixPunchNumEmp")->keptByPrimary);
}
