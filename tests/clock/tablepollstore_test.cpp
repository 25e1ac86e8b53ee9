/*
 * Checks TablePollStore against real tables in a temporary data folder. SetUp() creates and opens
 * the folder, the add helpers write rows straight through Table, and the store's answers are then
 * compared with those rows. Store calls return false only for a failure, which lastError()
 * explains; a search that finds nothing still succeeds and reports that through its output
 * argument. The last test uses a database that was never opened.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "clock/tablepollstore.h"
#include "db/database.h"
#include "db/table.h"

using namespace chronodex::clock;

using chronodex::db::Database;
using chronodex::db::DateFormat;
using chronodex::db::Table;
using chronodex::db::Value;

namespace {

// A new data folder with every table; rows are added field by field.
struct StoreFixture : testing::Test {
    // The store is built on the database before SetUp() opens it, so its constructor cannot rely
    // on an open folder. Destruction runs in reverse, so the database goes before its folder is
    // deleted.
    QTemporaryDir dir;
    Database db;
    TablePollStore store{db};

    void SetUp() override {
        ASSERT_FALSE(Database::createDataFolder(dir.filePath("data")));
        ASSERT_FALSE(db.open(dir.filePath("data")));
    }

    // The calls return an error that tests as true, hence ASSERT_FALSE. The order matters:
    // append() starts a new row, setValue() fills it and post() stores it. On a refused value the
    // message names the field.
    void add(const QString& table, const QList<std::pair<QString, Value>>& values) {
        Table t(db, table);
        ASSERT_FALSE(t.open());
        ASSERT_FALSE(t.append());
        for (const auto& [field, value] : values)
            ASSERT_FALSE(t.setValue(field, value)) << qPrintable(field);
        ASSERT_FALSE(t.post());
    }

    // Only branch, model, port and the active flag vary; the file name and description follow from
    // them, so branch 13 gives clock13.dat.
    void addClock(int branch, const QString& model, bool active, const QString& port = "COM1") {
        add("Poll_setup.db", {{"Num_succ", branch},
                              {"Model", model},
                              {"Desc", "Quai " + model},
                              {"Conn_type", "Cable"},
                              {"Port", port},
                              {"Baud", "9600"},
                              {"Parity", "None"},
                              {"Stop_bit", "1"},
                              {"Word_len", "8"},
                              {"Flow", "None"},
                              {"Wait_rx", 150},
                              {"Filename", QString("clock%1.dat").arg(branch)},
                              {"Phone_number", "5551234"},
                              {"Active", active}});
    }

    // CSuper is the flag that decides whether supervisorCards() lists the card.
    void addCard(int branch, int employee, int card, bool supervisor) {
        add("Card.DB", {{"Num_succ", branch},
                        {"Num_emp", employee},
                        {"Num_car", card},
                        {"Succ_rsp", branch},
                        {"Model", "0001"},
                        {"Num_dep", 1},
                        {"CSuper", supervisor}});
    }
};

using ClockList = StoreFixture;

TEST_F(ClockList, ActiveClocksInKeyOrderWithEveryField) {
    // Rows go in out of key order, so the expected order, 12 before 13, cannot come from
    // insertion. The inactive clock 12 with model 0001 must be missing.
    addClock(13, "0001", true, "Com2");
    addClock(12, "0002", true);
    addClock(12, "0001", false);
    QList<ClockRecord> clocks;
    ASSERT_TRUE(store.activeClocks(clocks)) << qPrintable(store.lastError());
    ASSERT_EQ(clocks.size(), 2);
    EXPECT_EQ(clocks.at(0).Num_succ, 12);
    EXPECT_EQ(clocks.at(0).Model, "0002");
    const ClockRecord& c = clocks.at(1);
    EXPECT_EQ(c.Num_succ, 13);
    EXPECT_EQ(c.Desc, "Quai 0001");
    EXPECT_EQ(c.Conn_type, "Cable");
    // The port name comes back in the case it was stored in.
    EXPECT_EQ(c.Port, "Com2");
    EXPECT_EQ(c.Baud, "9600");
    EXPECT_EQ(c.Parity, "None");
    EXPECT_EQ(c.Stop_bit, "1");
    EXPECT_EQ(c.Word_len, "8");
    EXPECT_EQ(c.Flow, "None");
    EXPECT_EQ(c.Wait_rx, 150);
    EXPECT_EQ(c.Filename, "clock13.dat");
    EXPECT_EQ(c.Phone_number, "5551234");
    EXPECT_TRUE(c.Active);
}

struct FindCase {
    const char* name;
    int branch;
    QString model;
    bool found;
};

class FindClock : public StoreFixture, public testing::WithParamInterface<FindCase> {};

TEST_P(FindClock, MatchesBranchAndModelAsValues) {
    addClock(12, "0001", false);
    addClock(12, "0002", true);
    addClock(13, "0001", true);
    std::optional<ClockRecord> clock;
    // The call must succeed even where no clock matches; only the optional tells whether one was
    // found.
    ASSERT_TRUE(store.findClock(GetParam().branch, GetParam().model, clock)) << qPrintable(store.lastError());
    ASSERT_EQ(clock.has_value(), GetParam().found);
    if (clock) {
        EXPECT_EQ(clock->Num_succ, GetParam().branch);
        EXPECT_EQ(clock->Model, GetParam().model);
    }
}

// A quote in the model must be compared as plain text and not disturb the search. A model too long
// for the field matches nothing and is no error either. Unlike activeClocks(), this search also
// returns inactive clocks.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindClock,
    testing::Values(FindCase{"InactiveClockToo", 12, "0001", true}, FindCase{"OtherModel", 12, "0002", true},
                    FindCase{"OtherBranch", 13, "0001", true}, FindCase{"NoSuchModel", 12, "0009", false},
                    FindCase{"NoSuchBranch", 99, "0001", false},
                    FindCase{"QuoteInModelIsAValue", 12, "0'1", false},
                    FindCase{"ModelLongerThanTheField", 12, "00001", false}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

using SupervisorCards = StoreFixture;

TEST_F(SupervisorCards, SupervisorsOfTheBranchOnly) {
    // Card 33 is added before 11, yet 11 is expected first. Card 22 is no supervisor's and 44
    // belongs to branch 13, so both stay out.
    addCard(12, 3, 33, true);
    addCard(12, 1, 11, true);
    addCard(12, 2, 22, false);
    addCard(13, 1, 44, true);
    QList<int> cards;
    ASSERT_TRUE(store.supervisorCards(12, cards)) << qPrintable(store.lastError());
    EXPECT_EQ(cards, (QList<int>{11, 33}));
    // The list still holds 11 and 33 from the first call, so it must be emptied when the branch
    // has no cards.
    ASSERT_TRUE(store.supervisorCards(14, cards));
    EXPECT_TRUE(cards.isEmpty());
}

using ImportRows = StoreFixture;

// Only card and time vary, so two rows with the same card differ in their time alone. Security is
// not set here, yet the stored row shows 1.
ImportRow punch(int card, QTime time) {
    ImportRow row;
    row.Num_succ = 12;
    row.Card_id = card;
    row.Date_trav = QDate(2003, 3, 5);
    row.Punch_time = time;
    row.Id = "A";
    row.DST = 1;
    row.Super_id = 55;
    row.Super_code = 7;
    row.Field10 = "42";
    return row;
}

TEST_F(ImportRows, InsertedRowIsFoundByItsKeyAndNotTwice) {
    const ImportRow row = punch(1234, QTime(9, 7));
    // Starts as the opposite of the expected answer, so a call that leaves it untouched fails the
    // test.
    bool exists = true;
    ASSERT_TRUE(store.importExists(row.key(), exists));
    EXPECT_FALSE(exists);
    ASSERT_TRUE(store.insertImport(row)) << qPrintable(store.lastError());
    ASSERT_TRUE(store.importExists(row.key(), exists));
    EXPECT_TRUE(exists);
    // One minute later is already another key for the same card and day.
    ASSERT_TRUE(store.importExists(punch(1234, QTime(9, 8)).key(), exists));
    EXPECT_FALSE(exists);

    // The table itself refuses the second row with this key, even without a call to importExists()
    // first.
    EXPECT_FALSE(store.insertImport(row));
    EXPECT_TRUE(store.lastError().contains("Violation de clé")) << qPrintable(store.lastError());
    // The cursor stays usable after the refusal.
    EXPECT_TRUE(store.insertImport(punch(1234, QTime(9, 8)))) << qPrintable(store.lastError());

    Table t(db, "Import.DB");
    ASSERT_FALSE(t.open());
    // Two rows remain, 09:07 and 09:08; the refused insert added none. The values below are read
    // from the first row, the 09:07 punch.
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.value("Date_trav").toDate(), QDate(2003, 3, 5));
    EXPECT_EQ(DateFormat::formatTime(t.value("Punch_time").toDouble()), "09:07:00");
    EXPECT_EQ(t.value("Id").toText(), "A");
    EXPECT_EQ(t.value("Security").toInt(), 1);
    EXPECT_EQ(t.value("DST").toInt(), 1);
    EXPECT_EQ(t.value("Super_id").toInt(), 55);
    EXPECT_EQ(t.value("Super_code").toInt(), 7);
    EXPECT_EQ(t.value("Field10").toText(), "42");
}

using SystemRecord = StoreFixture;

TEST_F(SystemRecord, OperationAndBranch) {
    int value = 0;
    // With no row in System.db there is no counter to return, so this is a failure and not a zero.
    EXPECT_FALSE(store.sysCounter(value));
    EXPECT_TRUE(store.lastError().contains("System.db")) << qPrintable(store.lastError());

    add("System.db", {{"Sys_counter", 3}, {"Num_succ", 12}, {"Date_format", "m.j.a"}});
    ASSERT_TRUE(store.sysCounter(value));
    EXPECT_EQ(value, 3);
    ASSERT_TRUE(store.systemBranch(value));
    EXPECT_EQ(value, 12);
    EXPECT_TRUE(store.checkTables()) << qPrintable(store.lastError());
}

TEST(TablePollStoreFailures, ClosedDataFolderIsReportedByName) {
    Database closed;
    TablePollStore store(closed);
    EXPECT_FALSE(store.checkTables());
    EXPECT_TRUE(store.lastError().contains("Poll_setup.db")) << qPrintable(store.lastError());
    QList<ClockRecord> clocks;
    EXPECT_FALSE(store.activeClocks(clocks));
    bool exists = false;
    // Here false is the return value, meaning that the search failed; it does not say that the row
    // is absent.
    EXPECT_FALSE(store.importExists(ImportKey(), exists));
    EXPECT_FALSE(store.insertImport(ImportRow()));
    // The message now names Import.DB, so a later failure replaces the earlier text.
    EXPECT_TRUE(store.lastError().contains("Import.DB")) << qPrintable(store.lastError());
}

}  // namespace
