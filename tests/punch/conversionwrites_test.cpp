#include "db/valuefit.h"
#include "punchfixture.h"

using namespace chronodex;
using db::Condition;

namespace {

const QDate kMonday(2026, 3, 9);

// The records a conversion makes for a date go to the store together at the end of the date, one
// write a table: both stores end with the same rows, and a write that the store refuses leaves
// the date as it was, the deletions of its old records too.
class ConversionWritesTest : public PunchFixture, public testing::WithParamInterface<StoreKind> {
protected:
    StoreKind storeKind() const override { return GetParam(); }
    void SetUp() override {
        PunchFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addModel(1, "JOUR");
        addCard(1, 101, 5001, "JOUR", 10);
        addCard(1, 102, 5002, "JOUR", 11);
        addCard(1, 102, 5003, "JOUR", 12);  // a second department of the same employee
        addCard(1, 900, 5900, "JOUR");      // outside the employee range converted
        for (int d = 0; d < 3; ++d) {
            for (int card : {5001, 5002, 5900})
                for (double t : {at(8, 4 + d), at(12, 0), at(12, 40), at(16, 30 - d)})
                    addPunch(1, card, kMonday.addDays(d), t);
            addPunch(1, 5003, kMonday.addDays(d), at(17, 0));  // a single punch: a tardiness record
        }
        addPunch(1, 7777, kMonday.addDays(1), at(9, 0));  // a card that does not exist
        // A hand-corrected day on the middle date, which a finished date replaces.
        append("punch.DB", {{"Num_succ", 1},
                            {"Date_trav", kMonday.addDays(1)},
                            {"Succ_rsp", 1},
                            {"Num_emp", 101},
                            {"Num_dep", 10},
                            {"Hrs_trav", 1.5},
                            {"Hrs_adj", 1}});
    }

    // Everything a conversion writes or marks, without the row ids, table after table.
    static QList<QList<db::Value>> stored(db::Database& store) {
        QList<QList<db::Value>> out;
        for (const char* name : {"Import.DB", "punch.DB", "Retard.DB", "Hrsdept.DB"}) {
            db::Table t(store, QString::fromLatin1(name));
            EXPECT_FALSE(t.open());
            QList<db::Row> rows;
            EXPECT_FALSE(t.fetchAll(&rows));
            for (const db::Row& row : std::as_const(rows))
                out << row.values;
            out << QList<db::Value>{};  // between two tables
        }
        return out;
    }

    static void setUp(punch::ConvertToPunch& conversion) {
        conversion.setPeriod({.branch = 1,
                              .firstDate = kMonday,
                              .lastDate = kMonday.addDays(2),
                              .firstEmployee = 100,
                              .lastEmployee = 199});
        conversion.setToday(kMonday.addDays(9));
    }
};

// The same data converted on this store and on one of the other kind (a copy made before the
// conversion) gives the same records and marks.
TEST_P(ConversionWritesTest, TheOtherStoreWritesTheSameRecords) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TestStore other(GetParam() == StoreKind::Server ? StoreKind::Embedded : StoreKind::Server, dir.path());
    if (!other.skipReason().isEmpty())
        GTEST_SKIP() << other.skipReason().toStdString();
    ASSERT_FALSE(db::Database::copyStore(folder(), other.location()));
    db::Database otherDb;
    ASSERT_FALSE(otherDb.open(other.location()));
    for (db::Database* store : {&db, &otherDb}) {
        punch::ConvertToPunch conversion(*store);
        setUp(conversion);
        ASSERT_TRUE(conversion.Convert()) << conversion.lastError().toStdString();
        EXPECT_EQ(conversion.punchDaysWritten(), 9);
        // The first punch of the employee outside the range on each date, and the unknown card's
        // punch, read for its date and the date before.
        EXPECT_EQ(conversion.rejected(), 5);
    }
    const QList<QList<db::Value>> here = stored(db);
    EXPECT_EQ(rows("punch.DB", Condition::eq("Num_emp", 102)).size(), 6) << "two departments a date";
    EXPECT_FALSE(rows("Retard.DB").isEmpty());
    EXPECT_FALSE(rows("Hrsdept.DB").isEmpty());
    EXPECT_EQ(stored(otherDb), here);
}

// The date's write is refused part-way (a punch day of its key was stored meanwhile, inside the
// date's transaction): the date keeps its old records, the later date is not reached, and a new
// run converts both.
TEST_P(ConversionWritesTest, RefusedWriteLeavesTheDateAsItWas) {
    const QDate middle = kMonday.addDays(1);
    const QList<db::Value> handDay = rows("punch.DB", Condition::eq("Date_trav", middle)).value(0).values;
    ASSERT_FALSE(handDay.isEmpty());
    {
        punch::ConvertToPunch conversion(db);
        setUp(conversion);
        db::Database& store = db;
        conversion.setProgress([&store, middle](const QDate& date, int days) {
            if (date != middle || days != 3)
                return true;
            const db::TableDef* def = nullptr;
            if (db::Database::tableDef(QStringLiteral("punch.DB"), &def))
                return false;
            db::Row taken{0, QList<db::Value>(def->fields.size())};
            for (int f = 0; f < def->fields.size(); ++f)
                if (db::fitValue(*def, f, taken.values[f]))
                    return false;
            taken.values[def->fieldIndex(QStringLiteral("Num_succ"))] = 1;
            taken.values[def->fieldIndex(QStringLiteral("Date_trav"))] = date;
            taken.values[def->fieldIndex(QStringLiteral("Succ_rsp"))] = 1;
            taken.values[def->fieldIndex(QStringLiteral("Num_emp"))] = 102;
            taken.values[def->fieldIndex(QStringLiteral("Num_dep"))] = 12;
            return !store.insertRow(*def, taken);
        });
        EXPECT_FALSE(conversion.Convert());
        EXPECT_FALSE(conversion.cancelled());
        EXPECT_TRUE(conversion.lastError().contains(middle.toString(Qt::ISODate)))
            << conversion.lastError().toStdString();
        EXPECT_EQ(conversion.datesConverted(), 1);
        EXPECT_EQ(conversion.punchDaysWritten(), 3);
    }
    EXPECT_EQ(rows("punch.DB", Condition::eq("Date_trav", kMonday)).size(), 3);
    const QList<db::Row> middleDays = rows("punch.DB", Condition::eq("Date_trav", middle));
    ASSERT_EQ(middleDays.size(), 1);
    EXPECT_EQ(middleDays[0].values, handDay);
    for (const QDate d : {middle, kMonday.addDays(2)}) {
        EXPECT_TRUE(rows("Retard.DB", Condition::eq("Date_ret", d)).isEmpty());
        EXPECT_TRUE(rows("Hrsdept.DB", Condition::eq("Date_per", d)).isEmpty());
    }
    EXPECT_TRUE(rows("punch.DB", Condition::eq("Date_trav", kMonday.addDays(2))).isEmpty());

    ASSERT_TRUE(convert(1, kMonday, kMonday.addDays(2), kMonday.addDays(9), 100, 199));
    EXPECT_EQ(rows("punch.DB", Condition::eq("Date_trav", middle)).size(), 3);
    EXPECT_EQ(rows("punch.DB", Condition::eq("Date_trav", kMonday.addDays(2))).size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Stores, ConversionWritesTest, testing::Values(StoreKind::Embedded, StoreKind::Server),
                         [](const testing::TestParamInfo<StoreKind>& info) {
                             return std::string(storeKindName(info.param));
                         });

}  // namespace
