// One field set in many rows by their primary keys, as the conversion marks its rejected punches:
// the rows named change and no other, more rows than the server sends in one block of its
// pipeline, and a key that no row holds fails the whole transaction, which then leaves every row
// as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include "db/table.h"
#include "db/valuefit.h"
#include "tempdatafolder.h"

using namespace chronodex::db;

namespace {

// More than one block of the server's pipeline.
constexpr int kCards = 2500;

class SetFieldByKeys : public TempDataFolder {
protected:
    void SetUp() override {
        TempDataFolder::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        def = Catalogue::find(u"Import.DB");
        QList<Row> rows;
        for (int card = 1; card <= kCards; ++card) {
            Row row{0, QList<Value>(def->fields.size())};
            for (int f = 0; f < def->fields.size(); ++f)
                ASSERT_FALSE(fitValue(*def, f, row.values[f]));
            const QList<Value> key = keyOf(card);
            for (int i = 0; i < key.size(); ++i)
                row.values[def->primary.fields[i]] = key[i];
            row.values[def->fieldIndex(QStringLiteral("Id"))] = QStringLiteral("@");
            rows.append(row);
        }
        Transaction tx(db);
        ASSERT_FALSE(db.insertRows(*def, rows));
        ASSERT_FALSE(tx.commit());
    }

    // The primary key of the imported punch of this card: branch, card, date, time and code.
    static QList<Value> keyOf(int card) { return {1, card, QDate(2026, 3, 9), 0.5, 0}; }

    int mark() const { return def->fieldIndex(QStringLiteral("Field14")); }

    // The cards whose punch is marked "E", in order, and the number of punches in all.
    QList<int> marked(int* all = nullptr) {
        Table t(db, "Import.DB");
        EXPECT_FALSE(t.open());
        QList<Row> rows;
        EXPECT_FALSE(t.fetchAll(&rows));
        QList<int> out;
        for (const Row& row : std::as_const(rows))
            if (row.values[mark()].toText() == QStringLiteral("E"))
                out.append(int(row.values[def->fieldIndex(QStringLiteral("Card_id"))].toInt()));
        std::sort(out.begin(), out.end());
        if (all)
            *all = int(rows.size());
        return out;
    }

    const TableDef* def = nullptr;
};

TEST_P(SetFieldByKeys, ChangesTheRowsNamedAndNoOther) {
    ASSERT_EQ(def->primary.fields.size(), 5);
    QList<QList<Value>> keys;
    QList<int> expected;
    for (int card = kCards; card >= 1; card -= 2) {  // backwards: the order of the keys is free
        keys.append(keyOf(card));
        expected.prepend(card);
    }
    Transaction tx(db);
    ASSERT_FALSE(db.setFieldByKeys(*def, mark(), QStringLiteral("E"), keys));
    ASSERT_FALSE(tx.commit());
    int all = 0;
    EXPECT_EQ(marked(&all), expected);
    EXPECT_EQ(all, kCards);
}

TEST_P(SetFieldByKeys, AKeyThatNoRowHoldsFailsAndTheRollbackKeepsEveryRow) {
    // The missing key after the first block, and keys after it that do exist.
    QList<QList<Value>> keys;
    for (int card = 1; card <= 1500; ++card)
        keys.append(keyOf(card));
    keys.append(keyOf(kCards + 1));
    for (int card = 1501; card <= 1600; ++card)
        keys.append(keyOf(card));
    {
        Transaction tx(db);
        ASSERT_FALSE(tx.beginError());
        EXPECT_EQ(db.setFieldByKeys(*def, mark(), QStringLiteral("E"), keys).code, DbError::Code::NoRecord);
    }
    int all = 0;
    EXPECT_TRUE(marked(&all).isEmpty());
    EXPECT_EQ(all, kCards);
    // The connection works on after the failure.
    Transaction tx(db);
    ASSERT_FALSE(db.setFieldByKeys(*def, mark(), QStringLiteral("E"), {keyOf(7)}));
    ASSERT_FALSE(tx.commit());
    EXPECT_EQ(marked(), QList<int>{7});
}

STORE_KINDS(SetFieldByKeys);

}  // namespace
