/*
 * Compares the built-in catalogue of table layouts with fixed expectations: table and field
 * counts, keys, named indexes and the sort order of each index. Tables are found by file name and
 * come back as pointers to shared definitions, while keys and indexes hold field positions counted
 * from 0. A field moved or inserted in a layout therefore shifts the numbers expected here.
 */
#include <gtest/gtest.h>

#include "db/catalogue.h"
#include "db/database.h"

using namespace chronodex::db;

TEST(Catalogue, HoldsEveryTableWithItsLayout) {
    EXPECT_EQ(Catalogue::tables().size(), 16);
    // The tables of version 3: a closed date is held once; a journal entry's lines by number.
    QStringList since3;
    // Only the names are collected, so the comparison fixes both which tables are returned and
    // their order.
    for (const TableDef* t : Catalogue::tablesSince(3))
        since3 << t->fileName;
    EXPECT_EQ(since3, QStringList({"Cloture.DB", "Journal.DB"}));
    EXPECT_TRUE(Catalogue::find(u"cloture.db")->primary.unique);
    EXPECT_EQ(Catalogue::find(u"Cloture.DB")->primary.fields, QList<int>({0, 1}));
    EXPECT_EQ(Catalogue::find(u"Journal.DB")->primary.fields, QList<int>({0, 1}));
    const TableDef* lang = Catalogue::find(u"Lang.DB");
    // Stops the test here on a null pointer, since the next lines read through it.
    ASSERT_TRUE(lang);
    EXPECT_EQ(lang->fields.size(), 210);
    EXPECT_EQ(lang->fields.first().name, "Lang_id");
    EXPECT_EQ(lang->fields.last().name, "MHlpAbout");
    EXPECT_EQ(lang->fields[lang->fieldIndex(u"Zsup_pcn")].size, 240);
    const TableDef* model = Catalogue::find(u"model.db");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->fields.size(), 63);
    // Positions count from 0, so 62 is the last of the 63 fields.
    EXPECT_EQ(model->fields[62].name, "Din60");
    EXPECT_EQ(Catalogue::find(u"punch.DB")->fields.size(), 35);
    EXPECT_EQ(Catalogue::find(u"System.db")->fields.size(), 23);
    EXPECT_EQ(Catalogue::find(u"System.db")->fields[22].name, "Hrs_max");
    EXPECT_EQ(Catalogue::find(u"Poll_setup.db")->fields.size(), 19);
}

TEST(Catalogue, FileNamesMatchWithoutRegardToCase) {
    for (const char* pair :
         {"Card.DB|Card.db", "Hrsdept.DB|hrsdept.db", "System.db|SYSTEM.DB", "Import.DB|import.db"}) {
        const QStringList names = QString::fromLatin1(pair).split('|');
        // The pointers themselves are compared: both spellings must lead to the same definition,
        // not to two equal ones. Two failed lookups would also be equal, hence the null check
        // after it.
        EXPECT_EQ(Catalogue::find(names[0]), Catalogue::find(names[1])) << pair;
        EXPECT_NE(Catalogue::find(names[0]), nullptr) << pair;
    }
    const TableDef* def = nullptr;
    // One letter more than Card.DB: only case is forgiven, and the error repeats the name that was
    // asked for.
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
    // The index starts with a field that is looked up by name and goes on with positions 0, 2 and
    // 3, so its fields need not follow the table's order.
    EXPECT_EQ(punchTime->fields, (QList<int>{import->fieldIndex(u"Id"), 0, 2, 3}));
    EXPECT_TRUE(Catalogue::find(u"punch.DB")->findIndex(u"ixPunchSuccRsp"));
    EXPECT_FALSE(Catalogue::find(u"System.db")->hasKey());
    // The primary index is found by its fields as well, and the answer is that very object.
    EXPECT_EQ(Catalogue::find(u"Model.DB")->findIndexByFields({"Num_succ", "Model"}),
              &Catalogue::find(u"Model.DB")->primary);
    // Only an index made of a unique key's first fields is left to the primary index.
    EXPECT_TRUE(import->findIndex(u"ixImportCard")->keptByPrimary);
    EXPECT_TRUE(card->findIndex(u"ixCardNumEmp")->keptByPrimary);
    // Card.DB's key is 0, 1, 2, 3, 4, 5. This index has fields 0 and 2, which skip 1 and so are
    // not the key's beginning: it needs an index of its own.
    EXPECT_FALSE(card->findIndex(u"ixCardNumCar")->keptByPrimary);
    EXPECT_FALSE(Catalogue::find(u"punch.DB")->findIndex(u"ixPunchNumEmp")->keptByPrimary);
}

// Equal values of a secondary index come in the order of the rest of the primary key, so that no
// result depends on the order in which rows were stored.
TEST(Catalogue, SecondaryIndexesOrderTiesByTheRestOfTheKey) {
    const TableDef* card = Catalogue::find(u"Card.DB");
    // Fields 0 and 2 come first, then what is left of the key in key order: 1, 3, 4, 5.
    EXPECT_EQ(card->findIndex(u"ixCardNumCar")->order, (QList<int>{0, 2, 1, 3, 4, 5}));
    EXPECT_EQ(card->primary.order, card->primary.fields);
    const TableDef* punch = Catalogue::find(u"punch.DB");
    const auto field = [&](const char16_t* name) { return punch->fieldIndex(name); };
    EXPECT_EQ(punch->findIndex(u"ixPunchSuccRsp")->order,
              (QList<int>{field(u"Succ_rsp"), field(u"Date_trav"), field(u"Num_emp"), field(u"Deb_jour"),
                          field(u"Num_succ"), field(u"Num_dep")}));
    // The same rule over the whole catalogue: an order begins with the index's own fields and
    // contains each field of the primary key. A table without a key passes the inner loop without
    // a check.
    for (const TableDef& t : Catalogue::tables()) {
        for (const IndexDef& ix : t.indexes) {
            EXPECT_EQ(ix.order.mid(0, ix.fields.size()), ix.fields) << qPrintable(ix.name);
            for (int f : t.primary.fields)
                EXPECT_TRUE(ix.order.contains(f)) << qPrintable(ix.name);
        }
    }
}
