/*
 * Checks how a Table cursor reads, moves, edits, filters and posts, and how Database does batch
 * work without a cursor. Most tests open cursors on the store that the fixture prepares, write
 * rows through them and compare what the same or a second cursor then reads. Calls that can fail
 * return a DbError that counts as true on failure, so success is written ASSERT_FALSE. Cursors on
 * one Database share its store, and much depends on call order: a value is set only after append,
 * insert or edit, and reaches the store with post, or with applyUpdates when updates are cached.
 */
#include <gtest/gtest.h>
#include <QSignalSpy>

#include "db/table.h"
#include "db/valuefit.h"
#include "tempdatafolder.h"

using namespace chronodex::db;

namespace {

// Adds only cursor helpers; the open database db comes from TempDataFolder. An ASSERT that fails
// inside a helper ends that helper alone, so the calling test goes on with its next line.
class TableTest : public TempDataFolder {
protected:
    // Appends a department through a cursor and checks that it posted.
    void addDepartment(Table& t, int number, const QString& name, bool exclude = false) {
        ASSERT_FALSE(t.append());
        ASSERT_FALSE(t.setValue("Num_dep", number));
        ASSERT_FALSE(t.setValue("Nom_dep", name));
        ASSERT_FALSE(t.setValue("CExclude", exclude));
        ASSERT_FALSE(t.post());
    }

    // The branch goes into both Num_succ and Succ_rsp, and the department is fixed at 1. Fields
    // not set here stay blank, while hours of 0.0 are stored as a real zero, which several tests
    // rely on.
    void addPunchDay(Table& t, int branch, QDate date, int employee, double hours) {
        ASSERT_FALSE(t.append());
        ASSERT_FALSE(t.setValue("Num_succ", branch));
        ASSERT_FALSE(t.setValue("Date_trav", date));
        ASSERT_FALSE(t.setValue("Succ_rsp", branch));
        ASSERT_FALSE(t.setValue("Num_emp", employee));
        ASSERT_FALSE(t.setValue("Num_dep", 1));
        ASSERT_FALSE(t.setValue("Hrs_trav", hours));
        ASSERT_FALSE(t.post());
    }

    // Walks from the first record and leaves the cursor at the end. An ASSERT cannot be used in a
    // function that returns a value, so a failed first() or next() ends the loop and shows up as a
    // list that is too short.
    QList<int> departmentNumbers(Table& t) {
        QList<int> out;
        for (bool ok = !t.first(); ok && !t.eof(); ok = !t.next()) {
            out.append(int(t.value("Num_dep").toInt()));
            // Stops a cursor whose next() makes no progress and does not reach eof: the list ends
            // at 101 entries and the comparison fails instead of the test hanging.
            if (out.size() > 100)
                break;
        }
        return out;
    }
};

TEST_P(TableTest, OpensByFileNameInAnyCaseAndRefusesUnknownTables) {
    Table a(db, "departement.DB");
    EXPECT_FALSE(a.open());
    // The definition keeps the catalogue's spelling of the name, not the one the cursor was given.
    EXPECT_EQ(a.def().fileName, "Departement.db");
    Table b(db, "Nothing.db");
    const DbError e = b.open();
    EXPECT_EQ(e.code, DbError::Code::UnknownTable);
    EXPECT_TRUE(e.message.contains("Nothing.db"));
}

TEST_P(TableTest, NavigatesInKeyOrderWithRecordNumbers) {
    Table t(db, "Departement.db");
    ASSERT_FALSE(t.open());
    EXPECT_TRUE(t.isEmpty());
    // An empty table is at both ends at once and has record number 0; with records, numbers start
    // at 1.
    EXPECT_TRUE(t.bof() && t.eof());
    EXPECT_EQ(t.recNo(), 0);
    // The numbers go in out of order, so the sorted list below can only come from the key.
    for (int n : {30, 10, 50, 20, 40})
        addDepartment(t, n, QString("Dept %1").arg(n));
    EXPECT_EQ(departmentNumbers(t), (QList<int>{10, 20, 30, 40, 50}));
    EXPECT_EQ(t.recordCount(), 5);

    // last() sets eof at once although record 50 is still current. A walk with next() differs: it
    // sees 50 with eof false, and only the step past it sets eof.
    ASSERT_FALSE(t.last());
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recNo(), 5);
    ASSERT_FALSE(t.prior());
    ASSERT_FALSE(t.prior());
    EXPECT_EQ(t.value("Num_dep").toInt(), 30);
    EXPECT_EQ(t.recNo(), 3);
    ASSERT_FALSE(t.first());
    EXPECT_TRUE(t.bof());
    // Stepping back from the first record is no error; the cursor stays on 10 with bof set.
    ASSERT_FALSE(t.prior());
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.value("Num_dep").toInt(), 10);
    // Three records on from number 1 is number 4, department 40.
    ASSERT_FALSE(t.moveBy(3));
    EXPECT_EQ(t.value("Num_dep").toInt(), 40);
    EXPECT_EQ(t.recNo(), 4);
    ASSERT_FALSE(t.next());
    // The first next() reaches 50, the second runs past the end. That returns no error either, and
    // 50 stays the current record.
    ASSERT_FALSE(t.next());
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.value("Num_dep").toInt(), 50);
}

// A refused post loses nothing: the cursor stays in Insert with the typed values, so correcting
// the key alone from 7 to 8 is enough to post the same record.
TEST_P(TableTest, DuplicateKeyFailsWithKeyViolationAndStaysInInsert) {
    Table t(db, "Departement.db");
    ASSERT_FALSE(t.open());
    addDepartment(t, 7, "Cuisine");
    ASSERT_FALSE(t.insert());
    ASSERT_FALSE(t.setValue("Num_dep", 7));
    ASSERT_FALSE(t.setValue("Nom_dep", "Autre"));
    const DbError e = t.post();
    EXPECT_EQ(e.code, DbError::Code::KeyViolation);
    EXPECT_TRUE(e.message.contains("Violation de clé"));
    EXPECT_EQ(t.state(), Table::State::Insert);
    EXPECT_EQ(t.value("Nom_dep").toText(), "Autre");
    ASSERT_FALSE(t.setValue("Num_dep", 8));
    EXPECT_FALSE(t.post());
    EXPECT_EQ(t.recordCount(), 2);
}

// With no record to edit, edit() goes to Insert instead of failing. Once a record exists, the same
// call goes to Edit, and a post then changes that record, so the count stays 1 and the fields not
// touched keep their values.
TEST_P(TableTest, EditOnAnEmptyTableStartsANewRecord) {
    Table t(db, "System.db");
    ASSERT_FALSE(t.open());
    ASSERT_FALSE(t.edit());
    EXPECT_EQ(t.state(), Table::State::Insert);
    ASSERT_FALSE(t.setValue("Lang_id", "FR"));
    ASSERT_FALSE(t.setValue("Date_format", "j-m-a"));
    ASSERT_FALSE(t.post());
    ASSERT_FALSE(t.edit());
    EXPECT_EQ(t.state(), Table::State::Edit);
    ASSERT_FALSE(t.setValue("Num_succ", 2));
    ASSERT_FALSE(t.post());
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.value("Num_succ").toInt(), 2);
    EXPECT_EQ(t.value("Lang_id").toText(), "FR");
}

TEST_P(TableTest, CancelDropsTheEditAndMovingPostsIt) {
    Table t(db, "Departement.db");
    ASSERT_FALSE(t.open());
    addDepartment(t, 1, "A");
    addDepartment(t, 2, "B");
    ASSERT_FALSE(t.first());
    ASSERT_FALSE(t.edit());
    ASSERT_FALSE(t.setValue("Nom_dep", "changed"));
    t.cancel();
    EXPECT_EQ(t.value("Nom_dep").toText(), "A");
    ASSERT_FALSE(t.edit());
    ASSERT_FALSE(t.setValue("Nom_dep", "posted by moving"));
    // Leaving the record posts the pending edit. Coming back with first() reads the record again,
    // so the new name must have outlived the move.
    ASSERT_FALSE(t.next());
    ASSERT_FALSE(t.first());
    EXPECT_EQ(t.value("Nom_dep").toText(), "posted by moving");
}

TEST_P(TableTest, SeveralCursorsSeeEachOthersPostsWhenTheyMove) {
    Table a(db, "Departement.db"), b(db, "DEPARTEMENT.DB");
    ASSERT_FALSE(a.open());
    ASSERT_FALSE(b.open());
    addDepartment(a, 1, "A");
    addDepartment(a, 3, "C");
    ASSERT_FALSE(b.first());
    addDepartment(a, 2, "B");
    // Cursor b stood on 1 when only 1 and 3 existed. It must now land on 2, which it could not do
    // by stepping through a list of records taken before a posted it.
    ASSERT_FALSE(b.next());
    EXPECT_EQ(b.value("Num_dep").toInt(), 2);
    ASSERT_FALSE(a.first());
    ASSERT_FALSE(a.edit());
    ASSERT_FALSE(a.setValue("Nom_dep", "A2"));
    ASSERT_FALSE(a.post());
    ASSERT_FALSE(b.first());
    EXPECT_EQ(b.value("Nom_dep").toText(), "A2");
    ASSERT_FALSE(b.last());
    ASSERT_FALSE(a.last());
    ASSERT_FALSE(a.remove());
    // Both cursors stood on 3 when a removed it. Refreshing b finds its record gone and settles on
    // 2, the last one left.
    ASSERT_FALSE(b.refresh());
    EXPECT_EQ(b.value("Num_dep").toInt(), 2);
}

// After a removal the following record becomes current: removing 2 gives 3. When none follows, the
// one before is taken, so removing 3 gives 1. Removing from the emptied table is an error,
// NoRecord.
TEST_P(TableTest, DeleteMovesToTheNextRecord) {
    Table t(db, "Departement.db");
    ASSERT_FALSE(t.open());
    for (int n : {1, 2, 3})
        addDepartment(t, n, "x");
    ASSERT_FALSE(t.first());
    ASSERT_FALSE(t.next());
    ASSERT_FALSE(t.remove());
    EXPECT_EQ(t.value("Num_dep").toInt(), 3);
    ASSERT_FALSE(t.remove());
    EXPECT_EQ(t.value("Num_dep").toInt(), 1);
    ASSERT_FALSE(t.remove());
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(t.remove().code, DbError::Code::NoRecord);
}

TEST_P(TableTest, OrdersByNamedIndexOrMatchingFieldListAndFindsKeys) {
    Table t(db, "Card.DB");
    ASSERT_FALSE(t.open());
    // Branch, employee and card number. Card 9002 occurs in both branches, so a lookup or an order
    // that ignored the branch would give a different result.
    const int cards[][3] = {{1, 100, 9003}, {1, 101, 9001}, {2, 100, 9002}, {1, 102, 9002}};
    for (auto [branch, employee, card] : cards) {
        ASSERT_FALSE(t.append());
        ASSERT_FALSE(t.setValue("Num_succ", branch));
        ASSERT_FALSE(t.setValue("Num_emp", employee));
        ASSERT_FALSE(t.setValue("Num_car", card));
        ASSERT_FALSE(t.setValue("Nom", QString("E%1").arg(employee)));
        ASSERT_FALSE(t.post());
    }
    ASSERT_FALSE(t.setIndexName("ixCardNumCar"));
    QList<qint64> order;
    for (bool ok = !t.first(); ok && !t.eof(); ok = !t.next())
        order.append(t.value("Num_car").toInt());
    // The index sorts by branch before card number: 9001, 9002 and 9003 of branch 1 come first,
    // then 9002 of branch 2.
    EXPECT_EQ(order, (QList<qint64>{9001, 9002, 9003, 9002}));

    EXPECT_TRUE(t.findKey({1, 9002}));
    EXPECT_EQ(t.value("Num_emp").toInt(), 102);
    // A key may hold fewer values than the index has fields; it then matches on the leading ones,
    // here the branch alone.
    EXPECT_TRUE(t.findKey({2}));
    EXPECT_EQ(t.value("Num_car").toInt(), 9002);
    EXPECT_FALSE(t.findKey({1, 9999}));
    EXPECT_EQ(t.value("Num_car").toInt(), 9002);  // no move

    EXPECT_EQ(t.setIndexName("ixNothing").code, DbError::Code::UnknownIndex);
    // The field list chooses an index too, and findKey reads its values in that index's order: 101
    // below is now an employee, no longer a card number. A list that matches no index, such as
    // "Nom", is refused.
    EXPECT_FALSE(t.setIndexFieldNames("Num_succ;Num_emp"));
    EXPECT_TRUE(t.findKey({1, 101}));
    EXPECT_EQ(t.setIndexFieldNames("Nom").code, DbError::Code::UnknownIndex);
}

// Records that tie on an index's fields come in the order of the index's remaining fields, then
// (for an index made of the primary key's first fields) the rest of the primary key.
TEST_P(TableTest, TiesOnAnIndexComeInTheOrderOfItsRemainingFields) {
    Table t(db, "Import.DB");
    ASSERT_FALSE(t.open());
    // Card, day of December and minutes since midnight. The rows are shuffled so that insertion
    // order agrees with none of the orders expected below.
    const int punches[][3] = {{7, 3, 900}, {5, 2, 800}, {7, 1, 700}, {5, 1, 600}, {7, 2, 500}};
    for (auto [card, day, minutes] : punches) {
        ASSERT_FALSE(t.append());
        ASSERT_FALSE(t.setValue("Num_succ", 1));
        ASSERT_FALSE(t.setValue("Card_id", card));
        ASSERT_FALSE(t.setValue("Date_trav", QDate(2026, 12, day)));
        // A time of day is stored as a fraction of the day: 900 minutes become 0.625.
        ASSERT_FALSE(t.setValue("Punch_time", minutes / 1440.0));
        ASSERT_FALSE(t.setValue("Code_val", 0));
        ASSERT_FALSE(t.post());
    }
    const auto walk = [&t] {
        QList<qint64> order;
        for (bool ok = !t.first(); ok && !t.eof(); ok = !t.next())
            order.append(t.value("Card_id").toInt() * 10 + t.value("Date_trav").toDate().day());
        return order;
    };
    const QList<qint64> byCardThenDate{51, 52, 71, 72, 73};
    ASSERT_FALSE(t.setIndexName("ixImportCard"));
    EXPECT_EQ(walk(), byCardThenDate);
    // This list does not name the date, yet records of one card must still come by date, exactly
    // as with the named index.
    ASSERT_FALSE(t.setIndexFieldNames("Num_succ;Card_id"));
    EXPECT_EQ(walk(), byCardThenDate);
    ASSERT_FALSE(t.setIndexFieldNames("Num_succ;Date_trav"));
    // Now the date leads and the card breaks ties: day 1 gives 51 and 71, day 2 gives 52 and 72,
    // day 3 gives 73.
    EXPECT_EQ(walk(), (QList<qint64>{51, 71, 52, 72, 73}));
    ASSERT_FALSE(t.last());
    // Records that tie are still numbered one by one: from 73, number 5, the step back reaches 72,
    // number 4.
    ASSERT_FALSE(t.prior());
    EXPECT_EQ(t.recNo(), 4);
    EXPECT_EQ(t.value("Card_id").toInt(), 7);
}

TEST_P(TableTest, FiltersCountAndVisitOnlyMatchingRecords) {
    Table t(db, "punch.DB");
    ASSERT_FALSE(t.open());
    const QDate d(2026, 12, 1);
    // Twenty days for two branches make 40 rows. Days 0, 4, 8, 12 and 16 get zero hours, which the
    // text filter below leaves out.
    for (int day = 0; day < 20; ++day)
        for (int branch : {1, 2})
            addPunchDay(t, branch, d.addDays(day), 10 + day % 3, day % 4 == 0 ? 0.0 : 7.5);
    // Both ends of between() are included, so days 2 to 15 give 14 rows for branch 1. The field
    // name matches in any case.
    ASSERT_FALSE(t.setFilter(Condition::between("Date_trav", d.addDays(2), d.addDays(15)) &&
                             Condition::eq("num_succ", 1)));
    EXPECT_EQ(t.recordCount(), 14);
    int visited = 0;
    for (bool ok = !t.first(); ok && !t.eof(); ok = !t.next())
        ++visited;
    EXPECT_EQ(visited, 14);
    ASSERT_FALSE(t.last());
    EXPECT_EQ(t.recNo(), 14);
    EXPECT_EQ(t.value("Date_trav").toDate(), d.addDays(15));

    // The format puts the day first, so 03-12-26 in the filter text is 3 December 2026. The text
    // thus covers the same 14 days as the condition above, but for branch 2.
    const DateFormat readDate = DateFormat::fromSetting("j-m-a");
    ASSERT_FALSE(t.setFilterText(
        "Date_trav >= 03-12-26 and Date_trav <= 16-12-26 and Num_succ = 2 and hrs_trav > 0", readDate));
    EXPECT_EQ(t.recordCount(), 11);  // 14 days less three without hours
    // Hrs is not a field of this table. The text is refused before it replaces anything, hence the
    // unchanged count.
    const DbError bad = t.setFilterText("Hrs = 1", readDate);
    EXPECT_EQ(bad.code, DbError::Code::BadFilter);
    EXPECT_EQ(t.recordCount(), 11);  // the previous filter stays
    t.clearFilter();
    EXPECT_EQ(t.recordCount(), 40);
}

// Both stores compare texts by their characters' codes (upper case before lower case, accented
// letters last), and without regard to case they fold accented letters too.
TEST_P(TableTest, TextsCompareByCodeAndFoldAccentedLettersWithoutCase) {
    Table t(db, "Departement.db");
    ASSERT_FALSE(t.open());
    addDepartment(t, 1, "été");
    addDepartment(t, 2, "Zèbre");
    addDepartment(t, 3, "abc");
    addDepartment(t, 4, "ÉTÉ");
    ASSERT_FALSE(t.setFilter(Condition::compare("Nom_dep", Condition::Op::Gt, "Z")));
    // Even "Zèbre" counts, since a text is greater than its own beginning "Z".
    EXPECT_EQ(t.recordCount(), 4);
    ASSERT_FALSE(t.setFilter(Condition::compare("Nom_dep", Condition::Op::Lt, "a")));
    EXPECT_EQ(departmentNumbers(t), QList<int>{2});
    ASSERT_FALSE(t.setFilter(Condition::compare("Nom_dep", Condition::Op::Gt, "z")));
    // Accented letters, capitals included, have codes above "z", so both "été" and "ÉTÉ" match.
    EXPECT_EQ(departmentNumbers(t), (QList<int>{1, 4}));
    ASSERT_FALSE(t.setFilter(Condition::eq("Nom_dep", "Été").ignoringCase()));
    EXPECT_EQ(departmentNumbers(t), (QList<int>{1, 4}));
    // Ignoring case folds É to é but does not drop the accent, so "ete" matches nothing.
    ASSERT_FALSE(t.setFilter(Condition::eq("Nom_dep", "ete").ignoringCase()));
    EXPECT_EQ(t.recordCount(), 0);
}

// The first row has zero hours, the second has none at all. A blank and a zero must come back from
// the store as two different things, because filters treat them differently.
TEST_P(TableTest, BlankFieldsStayDistinctFromZero) {
    Table t(db, "punch.DB");
    ASSERT_FALSE(t.open());
    addPunchDay(t, 1, QDate(2026, 12, 1), 1, 0.0);
    ASSERT_FALSE(t.append());
    ASSERT_FALSE(t.setValue("Num_succ", 1));
    ASSERT_FALSE(t.setValue("Date_trav", QDate(2026, 12, 2)));
    ASSERT_FALSE(t.setValue("Num_emp", 2));
    ASSERT_FALSE(t.setValue("Deb_jour", 0.0));
    ASSERT_FALSE(t.post());
    ASSERT_FALSE(t.first());
    EXPECT_FALSE(t.value("Hrs_trav").isBlank());
    EXPECT_TRUE(t.value("Fin_jour").isBlank());
    ASSERT_FALSE(t.next());
    EXPECT_TRUE(t.value("Hrs_trav").isBlank());
    EXPECT_FALSE(t.value("Deb_jour").isBlank());
    EXPECT_TRUE(t.value("CExclure").isBlank());
    // A comparison never matches a blank, not even "<".
    ASSERT_FALSE(t.setFilter(Condition::compare("Hrs_trav", Condition::Op::Le, 1.0)));
    EXPECT_EQ(t.recordCount(), 1);
    // Equality with a blank Value is the way to select blank fields: it finds employee 2 and
    // leaves out the zero of employee 1.
    ASSERT_FALSE(t.setFilter(Condition::eq("Hrs_trav", Value())));
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.value("Num_emp").toInt(), 2);
}

// The reason is only a piece of the expected message, looked for with contains(), so a case need
// not repeat the whole text.
struct MisfitCase {
    const char* table;
    const char* field;
    Value value;
    const char* reason;
};

// Fitting a value happens before any store sees it: one kind of store is enough.
class ValueFitTest : public ::testing::TestWithParam<MisfitCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_FALSE(Database::createDataFolder(m_dir.filePath("data")));
        ASSERT_FALSE(db.open(m_dir.filePath("data")));
    }
    // Declared before db and therefore destroyed after it, so the database object is gone before
    // its folder is deleted.
    QTemporaryDir m_dir;
    Database db;
};

TEST_P(ValueFitTest, RefusesAValueThatDoesNotFitAndNamesTableAndField) {
    const MisfitCase& c = GetParam();
    Table t(db, c.table);
    ASSERT_FALSE(t.open());
    ASSERT_FALSE(t.append());
    // The refusal comes from setValue itself, not from post, so the value never gets into the
    // record. The cancel below then drops the new record and the table stays empty.
    const DbError e = t.setValue(c.field, c.value);
    EXPECT_EQ(e.code, DbError::Code::ValueDoesNotFit);
    EXPECT_TRUE(e.message.contains(c.field)) << e.message.toStdString();
    EXPECT_TRUE(e.message.contains(t.def().fileName)) << e.message.toStdString();
    EXPECT_TRUE(e.message.contains(c.reason)) << e.message.toStdString();
    t.cancel();
    EXPECT_EQ(t.recordCount(), 0);
}

// Lengths and numbers sit just past the limit: 26 characters for 25, and 2147483648, one more than
// a signed 32-bit integer holds. Texts are not converted, so "7.5" is no Number and "2026-12-01"
// no Date. Positions in the messages count from 1, which makes the line break in "Roy\nJr" number
// 4. The text with a NUL is built from a QChar because a plain literal would end there.
INSTANTIATE_TEST_SUITE_P(
    Misfits, ValueFitTest,
    ::testing::Values(
        MisfitCase{"Card.DB", "Prenom", Value(QString(26, 'x')), "dépasse les 25"},
        MisfitCase{"Card.DB", "Num_emp", Value(std::int64_t{1} << 31), "n'est pas entre"},
        MisfitCase{"Import.DB", "Id", Value("AB"), "dépasse les 1"},
        MisfitCase{"punch.DB", "Deb_jour", Value(1.5), "n'est pas une heure du jour"},
        MisfitCase{"punch.DB", "Date_trav", Value("2026-12-01"), "n'est pas une valeur de type Date"},
        MisfitCase{"Card.DB", "CSuper", Value(2), "n'est pas une valeur de type Logical"},
        MisfitCase{"punch.DB", "Hrs_trav", Value("7.5"), "n'est pas une valeur de type Number"},
        // Control characters would start a line or a field of their own in the
        // files written from these texts.
        MisfitCase{"Card.DB", "Nom", Value("Roy\nJr"), "en position 4 le caractère de contrôle U+000A"},
        MisfitCase{"Card.DB", "Prenom", Value("Luc\r"), "caractère de contrôle U+000D"},
        MisfitCase{"Card.DB", "Nom", Value(QString(QChar(0)) + "Roy"),
                   "en position 1 le caractère de contrôle U+0000"},
        MisfitCase{"Card.DB", "Nom", Value("Tab\tbed"), "caractère de contrôle U+0009"},
        MisfitCase{"Code.db", "Desc", Value("Bell\x07"), "caractère de contrôle U+0007"},
        MisfitCase{"Card.DB", "Nom", Value("Del\x7f"), "caractère de contrôle U+007F"},
        MisfitCase{"Import.DB", "Id", Value("\x1b"), "caractère de contrôle U+001B"}));

// Rows stored before control characters were refused can still be found by their key.
TEST_P(TableTest, KeyLookupFindsATextWithAControlCharacterStoredBefore) {
    const TableDef& def = *Catalogue::find(u"Model.DB");
    // findKey takes its values in key order, so the lookup below depends on the branch coming
    // before the model.
    ASSERT_EQ(def.primary.fields, (QList<int>{def.fieldIndex(u"Num_succ"), def.fieldIndex(u"Model")}));
    Row row{0, QList<Value>(def.fields.size())};
    row.values[def.fieldIndex(u"Num_succ")] = Value(1);
    row.values[def.fieldIndex(u"Model")] = Value("A\tB");
    // Goes straight to the backend because setValue would refuse the tab. findKey must therefore
    // not apply that refusal to the values it looks for.
    ASSERT_FALSE(db.backend().insert(def, row));
    Table t(db, "Model.DB");
    ASSERT_FALSE(t.open());
    DbError e;
    EXPECT_TRUE(t.findKey({Value(1), Value("A\tB")}, &e)) << e.message.toStdString();
}

// The first field of this table holds -32768 to 32767: 40000 is refused and the lowest value still
// fits.
TEST_P(TableTest, ShortFieldsHoldSixteenBits) {
    TableDef def = *Catalogue::find(u"poin01.dbf");
    Value v(40000);
    EXPECT_EQ(fitValue(def, 0, v).code, DbError::Code::ValueDoesNotFit);
    Value ok(-32768);
    EXPECT_FALSE(fitValue(def, 0, ok));
}

TEST_P(TableTest, MasterDetailFollowsTheMaster) {
    Table master(db, "punch.DB");
    Table detail(db, "Card.DB");
    ASSERT_FALSE(master.open());
    ASSERT_FALSE(detail.open());
    // Employee 6 has two cards, and employee 5 exists in both branches, so a link that compared
    // only the employee would show two cards for the first master record instead of one.
    for (auto [branch, employee, card] : {std::tuple{1, 5, 500}, {1, 6, 600}, {1, 6, 601}, {2, 5, 700}}) {
        ASSERT_FALSE(detail.append());
        ASSERT_FALSE(detail.setValue("Num_succ", branch));
        ASSERT_FALSE(detail.setValue("Num_emp", employee));
        ASSERT_FALSE(detail.setValue("Num_car", card));
        ASSERT_FALSE(detail.post());
    }
    addPunchDay(master, 1, QDate(2026, 12, 1), 5, 8);
    addPunchDay(master, 1, QDate(2026, 12, 1), 6, 8);
    addPunchDay(master, 1, QDate(2026, 12, 1), 7, 8);
    ASSERT_FALSE(detail.setIndexName("ixCardNumEmp"));
    ASSERT_FALSE(detail.setMaster(&master, {"Num_succ", "Num_emp"}));
    ASSERT_FALSE(master.first());
    EXPECT_EQ(detail.recordCount(), 1);
    EXPECT_EQ(detail.value("Num_car").toInt(), 500);
    // Only the master is moved; the detail selects its records anew without a call of its own.
    // Employee 6 gives two cards, employee 7 none.
    ASSERT_FALSE(master.next());
    EXPECT_EQ(detail.recordCount(), 2);
    ASSERT_FALSE(master.next());
    EXPECT_TRUE(detail.isEmpty());
    ASSERT_FALSE(detail.insert());
    EXPECT_EQ(detail.value("Num_emp").toInt(), 7);  // a new detail takes the link values
    detail.cancel();
}

TEST_P(TableTest, CachedUpdatesAreHeldThenAppliedOrCancelled) {
    Table t(db, "Departement.db"), other(db, "Departement.db");
    ASSERT_FALSE(t.open());
    ASSERT_FALSE(other.open());
    addDepartment(t, 1, "A");
    addDepartment(t, 2, "B");
    // Departments 1 and 2 are already written. From here on, posts and removals are held in this
    // cursor until they are applied or cancelled.
    ASSERT_FALSE(t.setCachedUpdates(true));
    ASSERT_FALSE(t.first());
    ASSERT_FALSE(t.edit());
    ASSERT_FALSE(t.setValue("Nom_dep", "A held"));
    ASSERT_FALSE(t.post());
    addDepartment(t, 3, "C");
    ASSERT_FALSE(t.last());
    ASSERT_FALSE(t.prior());
    ASSERT_FALSE(t.remove());  // department 2
    // The cursor shows its own held work, with 3 added and 2 gone, while the other cursor still
    // reads what is stored.
    EXPECT_EQ(departmentNumbers(t), (QList<int>{1, 3}));
    EXPECT_TRUE(t.updatesPending());
    EXPECT_EQ(departmentNumbers(other), (QList<int>{1, 2}));  // nothing written yet

    // Drops the held edit, insertion and removal together, so department 2 is back.
    ASSERT_FALSE(t.cancelUpdates());
    EXPECT_EQ(departmentNumbers(t), (QList<int>{1, 2}));
    EXPECT_FALSE(t.updatesPending());

    ASSERT_FALSE(t.first());
    ASSERT_FALSE(t.edit());
    ASSERT_FALSE(t.setValue("Nom_dep", "A applied"));
    ASSERT_FALSE(t.post());
    addDepartment(t, 4, "D");
    ASSERT_FALSE(t.applyUpdates());
    EXPECT_EQ(departmentNumbers(other), (QList<int>{1, 2, 4}));
    // A new filter reads the selection again.
    ASSERT_FALSE(t.setFilter(Condition::compare("Num_dep", Condition::Op::Ge, 2)));
    EXPECT_EQ(departmentNumbers(t), (QList<int>{2, 4}));
    ASSERT_FALSE(other.first());
    EXPECT_EQ(other.value("Nom_dep").toText(), "A applied");
}

TEST_P(TableTest, ApplyingCachedUpdatesIsAllOrNothing) {
    Table t(db, "Departement.db"), other(db, "Departement.db");
    ASSERT_FALSE(t.open());
    ASSERT_FALSE(other.open());
    addDepartment(t, 1, "A");
    ASSERT_FALSE(t.setCachedUpdates(true));
    addDepartment(t, 5, "held");
    addDepartment(other, 6, "written meanwhile");
    // Posting 6 succeeds although the other cursor has already written it, since a held record
    // meets the store only when it is applied.
    addDepartment(t, 6, "clashes");
    // The clash on 6 also takes back department 5, which did not clash. The updates stay pending,
    // so the held work is not lost with the failed attempt.
    EXPECT_EQ(t.applyUpdates().code, DbError::Code::KeyViolation);
    EXPECT_TRUE(t.updatesPending());
    EXPECT_EQ(departmentNumbers(other), (QList<int>{1, 6}));
}

TEST_P(TableTest, TransactionRollsBackUnlessCommitted) {
    Table t(db, "Departement.db");
    ASSERT_FALSE(t.open());
    {
        Transaction tx(db);
        ASSERT_FALSE(tx.beginError());
        addDepartment(t, 1, "gone");
    }
    // The rollback happened without the cursor, which has to read the store again.
    ASSERT_FALSE(t.refresh());
    EXPECT_EQ(t.recordCount(), 0);
    {
        Transaction tx(db);
        addDepartment(t, 2, "kept");
        {
            // Transactions may be nested on one database. The inner commit succeeds, and after the
            // outer one both 2 and 3 are there.
            Transaction inner(db);
            addDepartment(t, 3, "inner");
            EXPECT_FALSE(inner.commit());
        }
        EXPECT_FALSE(tx.commit());
    }
    EXPECT_EQ(t.recordCount(), 2);
}

TEST_P(TableTest, EmptyTableRemovesEveryRecord) {
    Table t(db, "TmpHrs_dept.db");
    ASSERT_FALSE(t.open());
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(t.append());
        ASSERT_FALSE(t.setValue("Num_dept", i));
        ASSERT_FALSE(t.post());
    }
    ASSERT_FALSE(t.emptyTable());
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_TRUE(t.isEmpty());
}

// Batch work without a cursor: rows go in as given, and only those the condition chooses go out.
TEST_P(TableTest, BatchWorkRemovesWhatItsConditionChoosesAndCountsThem) {
    Table t(db, "Departement.db");
    ASSERT_FALSE(t.open());
    for (int number : {1, 2, 3, 4})
        addDepartment(t, number, QStringLiteral("Dép %1").arg(number));
    std::int64_t removed = 0;
    ASSERT_FALSE(db.removeWhere(t.def(), Condition::between(QStringLiteral("Num_dep"), 2, 3), &removed));
    EXPECT_EQ(removed, 2);
    QList<Row> rows;
    for (int number : {7, 8}) {
        // A row needs one value for each field of the table, placed by field index; those not set
        // stay blank.
        Row row{0, QList<Value>(t.def().fields.size())};
        row.values[t.fieldIndex("Num_dep")] = number;
        rows.append(row);
    }
    ASSERT_FALSE(db.insertRows(t.def(), rows));
    Row again = rows.first();
    EXPECT_EQ(db.insertRow(t.def(), again).code, DbError::Code::KeyViolation);
    // The batch calls go past cursor t, so the result is read through a cursor opened afterwards.
    Table fresh(db, "Departement.db");
    ASSERT_FALSE(fresh.open());
    EXPECT_EQ(departmentNumbers(fresh), (QList<int>{1, 4, 7, 8}));
    ASSERT_FALSE(db.emptyTable(t.def()));
    EXPECT_EQ(fresh.recordCount(), 0);
}

// A removal fixed on some leading key fields and spanning others (a date of a branch, every
// employee) takes that date's rows and no other; one whose key text is compared without regard
// to case finds its rows too.
TEST_P(TableTest, RemovalsByKeyPrefixAndByTextInAnyCaseTakeTheirRowsOnly) {
    Table days(db, "punch.DB");
    ASSERT_FALSE(days.open());
    const QDate first(2026, 3, 2);
    for (int d = 0; d < 3; ++d)
        for (int employee : {3, 5, 7})
            addPunchDay(days, 1, first.addDays(d), employee, 7.5);
    // Same day and employee as a row to be removed, but in another branch: it must survive.
    addPunchDay(days, 2, first.addDays(1), 5, 7.5);
    std::int64_t removed = 0;
    ASSERT_FALSE(db.removeWhere(days.def(),
                                Condition::eq(QStringLiteral("Date_trav"), first.addDays(1)) &&
                                    Condition::eq(QStringLiteral("Num_succ"), 1) &&
                                    Condition::between(QStringLiteral("Num_emp"), 4, 999999),
                                &removed));
    // Of employees 3, 5 and 7 on the middle day, the range from 4 takes 5 and 7. Ten rows less two
    // leave the eight counted below.
    EXPECT_EQ(removed, 2);
    Table left(db, "punch.DB");
    ASSERT_FALSE(left.open());
    QList<QPair<int, int>> kept;  // (day, employee) of branch 1
    for (bool ok = !left.first(); ok && !left.eof(); ok = !left.next())
        if (left.value("Num_succ").toInt() == 1)
            kept.append({int(first.daysTo(left.value("Date_trav").toDate())), int(left.value("Num_emp").toInt())});
    EXPECT_EQ(kept, (QList<QPair<int, int>>{{0, 3}, {0, 5}, {0, 7}, {1, 3}, {2, 3}, {2, 5}, {2, 7}}));
    EXPECT_EQ(left.recordCount(), 8);

    Table models(db, "Model.DB");
    ASSERT_FALSE(models.open());
    for (const char* name : {"JOUR", "NUIT"}) {
        ASSERT_FALSE(models.append());
        ASSERT_FALSE(models.setValue("Num_succ", 1));
        ASSERT_FALSE(models.setValue("Model", QString::fromLatin1(name)));
        ASSERT_FALSE(models.post());
    }
    ASSERT_FALSE(db.removeWhere(models.def(),
                                Condition::eq(QStringLiteral("Num_succ"), 1) &&
                                    Condition::eq(QStringLiteral("Model"), QStringLiteral("jour")).ignoringCase(),
                                &removed));
    // The variable still held 2 from the removal before, so 1 also shows that the count is set and
    // not added to.
    EXPECT_EQ(removed, 1);
}

// A database that was never opened must answer with StoreFailure from these calls instead of using
// a store it does not have. No store is needed, so the test runs once and not for each kind.
TEST(ClosedDatabase, RefusesBatchWorkWithoutReachingAStore) {
    Database closed;
    const TableDef& def = *Catalogue::find(u"Departement.db");
    Row row{0, QList<Value>(def.fields.size())};
    QList<Row> rows{row};
    EXPECT_EQ(closed.insertRow(def, row).code, DbError::Code::StoreFailure);
    EXPECT_EQ(closed.insertRows(def, rows).code, DbError::Code::StoreFailure);
    EXPECT_EQ(closed.removeWhere(def, Condition::eq(QStringLiteral("Num_dep"), 1)).code,
              DbError::Code::StoreFailure);
    EXPECT_EQ(closed.emptyTable(def).code, DbError::Code::StoreFailure);
    std::unique_ptr<CursorPlan> plan;
    EXPECT_EQ(closed.plan(Selection{&def, {}, {}, nullptr}, &plan).code, DbError::Code::StoreFailure);
    TableCheck check;
    EXPECT_EQ(closed.checkTableStorage(def, 0, &check).code, DbError::Code::StoreFailure);
    EXPECT_FALSE(closed.transactionMark());
}

// A cursor that reads only some fields gives those and its order fields as stored; the store may
// leave the others blank, so none of its records is ever edited or written back.
TEST_P(TableTest, RecordsReadWithSomeFieldsCannotBeWrittenBack) {
    Table writer(db, "punch.DB");
    ASSERT_FALSE(writer.open());
    const QDate date(2026, 3, 2);
    for (int employee : {7, 3, 5}) {
        addPunchDay(writer, 1, date, employee, employee + 0.5);
        // After the post the cursor is still on the new record, so it can be edited at once.
        // Hrs_prime gets a value because it is the field a partial read may leave blank.
        ASSERT_FALSE(writer.edit());
        ASSERT_FALSE(writer.setValue("Hrs_prime", 1.25));
        ASSERT_FALSE(writer.post());
    }
    QList<Row> full;
    ASSERT_FALSE(writer.fetchAll(&full));

    Table t(db, "punch.DB");
    ASSERT_FALSE(t.open());
    EXPECT_EQ(t.setReadFields({"Hrs_trav", "Nothing"}).code, DbError::Code::UnknownField);
    // An empty list means every field, as the end of this test shows. Here one field is asked for,
    // and its name matches in any case.
    ASSERT_FALSE(t.setReadFields({"hrs_trav"}));
    QList<Row> rows;
    ASSERT_FALSE(t.fetchAll(&rows));
    ASSERT_EQ(rows.size(), full.size());
    const int hours = t.fieldIndex("Hrs_trav"), num = t.fieldIndex("Num_emp");
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].rid, full[i].rid);
        // A partial row keeps its full length, so field indexes remain valid and a field that was
        // not read is simply blank.
        EXPECT_EQ(rows[i].values.size(), full[i].values.size());
        EXPECT_EQ(rows[i].values[hours].toDouble(), full[i].values[hours].toDouble());
        EXPECT_EQ(rows[i].values[num].toInt(), full[i].values[num].toInt());  // an order field
        // A store may read more than was asked and deliver whole rows, so blanks are expected only
        // where the row is marked partial.
        if (rows[i].partial) {
            EXPECT_TRUE(rows[i].values[t.fieldIndex("Hrs_prime")].isBlank());
        }
    }
    if (GetParam() == StoreKind::Embedded) {
        EXPECT_TRUE(rows.first().partial) << "the embedded store reads just the fields asked for";
    }

    // Neither the cursor nor the store takes such a record back.
    ASSERT_FALSE(t.first());
    // The cursor refuses on either kind of store, even if the row came whole. The backend is tried
    // below only with a row marked partial, whose blank Hrs_prime would otherwise overwrite the
    // stored 1.25.
    const DbError edit = t.edit();
    EXPECT_EQ(edit.code, DbError::Code::PartialRecord);
    EXPECT_TRUE(edit.message.contains("punch.DB")) << edit.message.toStdString();
    EXPECT_EQ(t.state(), Table::State::Browse);
    if (rows.first().partial) {
        Row partial = rows.first();
        EXPECT_EQ(db.backend().update(t.def(), partial).code, DbError::Code::PartialRecord);
        EXPECT_EQ(db.backend().insert(t.def(), partial).code, DbError::Code::PartialRecord);
    }
    QList<Row> after;
    ASSERT_FALSE(writer.fetchAll(&after));
    ASSERT_EQ(after.size(), full.size());
    for (qsizetype i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].values[t.fieldIndex("Hrs_prime")].toDouble(), 1.25);

    // With every field again, records are whole and can be edited.
    ASSERT_FALSE(t.setReadFields({}));
    ASSERT_FALSE(t.fetchAll(&rows));
    EXPECT_FALSE(rows.first().partial);
    EXPECT_EQ(rows.first().values[t.fieldIndex("Hrs_prime")].toDouble(), 1.25);
    ASSERT_FALSE(t.first());
    ASSERT_FALSE(t.edit());
    ASSERT_FALSE(t.setValue("Hrs_trav", 9.0));
    ASSERT_FALSE(t.post());
}

TEST_P(TableTest, NotifiesScrollStateAndFieldChanges) {
    Table t(db, "Departement.db");
    ASSERT_FALSE(t.open());
    // The spies are set up after open(), so signals sent while opening are not counted.
    QSignalSpy scrolled(&t, &Table::scrolled);
    QSignalSpy states(&t, &Table::stateChanged);
    QSignalSpy fields(&t, &Table::fieldChanged);
    addDepartment(t, 1, "A");
    // One signal for each of the three values the helper sets.
    EXPECT_EQ(fields.count(), 3);
    EXPECT_EQ(states.count(), 2);  // insert, then browse
    const int before = int(scrolled.count());
    // The cursor is already on the only record, yet first() still reports a scroll. The count is
    // taken just before, since adding the record may have scrolled too.
    ASSERT_FALSE(t.first());
    EXPECT_EQ(scrolled.count(), before + 1);
}

}  // namespace

// Runs the TableTest cases for the kinds of store; without it they would have no parameter to run
// with. ValueFitTest has its own list of cases above.
STORE_KINDS(TableTest);
