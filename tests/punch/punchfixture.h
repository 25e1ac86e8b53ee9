/*
 * Gives each test a new store in a temporary folder and the steps to drive a conversion through
 * it. A test fills Model.DB, Card.DB and Import.DB with the add helpers, calls convert, then reads
 * punch.DB and other tables back with rows, punchDay and field. The helpers share the open
 * database db, and convert leaves its counters in the last members until the next call. Database
 * and table calls return a value that is true on an error, hence the many ASSERT_FALSE checks
 * around them.
 */
#pragma once

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "db/database.h"
#include "db/table.h"
#include "punch/converttopunch.h"
#include "teststore.h"

// A fresh data folder with helpers to fill the master tables and the imported punches, and to
// read back what the conversion and the authorisation pass wrote.
class PunchFixture : public ::testing::Test {
protected:
    using Fields = std::initializer_list<std::pair<const char*, chronodex::db::Value>>;

    // The store must exist before folder() is called, since its location comes from it. A skip or
    // a failed ASSERT leaves just this function: a derived SetUp that calls it has to test
    // IsSkipped() and HasFatalFailure() before it uses db, which is not open then.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_store = std::make_unique<TestStore>(storeKind(), m_dir.path());
        if (!m_store->skipReason().isEmpty())
            GTEST_SKIP() << m_store->skipReason().toStdString();
        ASSERT_FALSE(chronodex::db::Database::createDataFolder(folder()));
        ASSERT_FALSE(db.open(folder()));
    }
    // The kind of store the test runs on; a test that runs on both takes it from its parameter.
    virtual StoreKind storeKind() const { return StoreKind::Embedded; }
    // The store's location: the data folder, or the server address.
    QString folder() const { return m_store->location(); }

    // Time of day as a fraction of a day: at(12, 30) is 750 / 1440, about 0.5208.
    static double at(int h, int m) { return (h * 60 + m) / 1440.0; }

    // Opens its own table object for one record and posts it. A failed ASSERT marks the test as
    // failed but returns from this helper alone, so the caller goes on to its next line.
    void append(const char* table, Fields fields) {
        chronodex::db::Table t(db, table);
        ASSERT_FALSE(t.open());
        ASSERT_FALSE(t.append());
        for (const auto& [name, value] : fields)
            ASSERT_FALSE(t.setValue(QString::fromLatin1(name), value)) << name;
        ASSERT_FALSE(t.post());
    }

    // A model with quarter rounding, tolerances of 5 minutes and a 30-minute punched lunch.
    void addModel(int branch, const char* code, Fields extra = {}) {
        append("Model.DB", {{"Num_succ", branch},
                            {"Model", code},
                            {"Deb_arrond", "Q"},
                            {"Fin_arrond", "Q"},
                            {"Thresh_deb", 5},
                            {"Thresh_fin", 5},
                            {"Thresh_fin2", 5},
                            {"Au_deb", 15},
                            {"Min_pause", 15},
                            {"M3", 15},
                            {"M6", 30},
                            {"Din30", 30},
                            {"Din60", 60},
                            {"Thresh_dnr", 5},
                            {"CDin_pcn", true},
                            {"CCal_ret_ent", true}});
        // The defaults are posted first and the extra fields are written over them by key, so a
        // test may name a field that is already set: {"Au_deb", 10} replaces the 15.
        edit("Model.DB", {branch, QString::fromLatin1(code)}, extra);
    }

    void addCard(int branch, int employee, int card, const char* model, int department = 10) {
        append("Card.DB", {{"Num_succ", branch},
                           {"Num_emp", employee},
                           {"Num_car", card},
                           {"Succ_rsp", branch},
                           {"Model", model},
                           {"Num_dep", department},
                           {"Prenom", "Marie"},
                           {"Nom", "Tremblay"}});
    }

    // One call makes one Import.DB record, so a day with a lunch takes four calls. The time is a
    // fraction of a day, as at() returns it.
    void addPunch(int branch, int card, QDate date, double time, const char* kind = "@", int superCode = 0,
                  int codeVal = 0) {
        append("Import.DB", {{"Num_succ", branch},
                             {"Card_id", card},
                             {"Date_trav", date},
                             {"Punch_time", time},
                             {"Code_val", codeVal},
                             {"Id", kind},
                             {"Security", 1},
                             {"Super_code", superCode}});
    }

    // Changes fields of the record found by its key.
    void edit(const char* table, const QList<chronodex::db::Value>& key, Fields fields) {
        chronodex::db::Table t(db, table);
        ASSERT_FALSE(t.open());
        // The values follow the order of the table's key fields. A record that is not there fails
        // the test; it is not created.
        ASSERT_TRUE(t.findKey(key));
        ASSERT_FALSE(t.edit());
        for (const auto& [name, value] : fields)
            ASSERT_FALSE(t.setValue(QString::fromLatin1(name), value)) << name;
        ASSERT_FALSE(t.post());
    }

    // Every record of a table that matches, in key order.
    QList<chronodex::db::Row> rows(const char* table, const chronodex::db::Condition& where = {}) {
        // EXPECT is used here because ASSERT needs a function that returns void; after an error
        // the list comes back as far as it was filled. The default condition is empty and keeps
        // every record.
        chronodex::db::Table t(db, table);
        EXPECT_FALSE(t.open());
        EXPECT_FALSE(t.setFilter(where));
        QList<chronodex::db::Row> out;
        EXPECT_FALSE(t.fetchAll(&out));
        return out;
    }

    // The punch day of an employee on a date, as named values.
    std::optional<chronodex::db::Row> punchDay(int branch, QDate date, int employee) {
        using chronodex::db::Condition;
        const QList<chronodex::db::Row> found =
            rows("punch.DB", Condition::eq("Num_succ", branch) && Condition::eq("Date_trav", date) &&
                                 Condition::eq("Num_emp", employee));
        if (found.isEmpty())
            return std::nullopt;
        return found.first();
    }

    static chronodex::db::Value field(const chronodex::db::Row& row, const char* table, const char* name) {
        // A row holds its values by position, so the name is turned into an index with the
        // definition of the table; pass the table the row was read from.
        const chronodex::db::TableDef* def = nullptr;
        (void)chronodex::db::Database::tableDef(QString::fromLatin1(table), &def);
        return row.values.value(def->fieldIndex(QString::fromLatin1(name)));
    }

    bool convert(int branch, QDate from, QDate to, QDate today, int emp1 = 0, int emp2 = 999999) {
        chronodex::punch::ConvertToPunch conversion(db);
        conversion.setPeriod({.branch = branch,
                              .firstDate = from,
                              .lastDate = to,
                              .firstEmployee = emp1,
                              .lastEmployee = emp2});
        conversion.setToday(today);
        const bool ok = conversion.Convert();
        // The counters are copied before the conversion object goes out of scope, and before the
        // check, so they are set after a failed run too. A failure is reported here even when the
        // caller ignores the result.
        lastGroups = conversion.groupsStarted();
        lastRejected = conversion.rejected();
        lastDays = conversion.punchDaysWritten();
        EXPECT_TRUE(ok) << conversion.lastError().toStdString();
        return ok;
    }

    // The Field14 marks of the imported records of a card, in key order.
    QStringList marks(int card) {
        QStringList out;
        for (const chronodex::db::Row& r : rows("Import.DB", chronodex::db::Condition::eq("Card_id", card)))
            out << field(r, "Import.DB", "Field14").toText();
        return out;
    }

    chronodex::db::Database db;
    int lastGroups = 0;
    int lastRejected = 0;
    int lastDays = 0;

private:
    // Members are destroyed in reverse order: the store goes first, while its folder still exists,
    // and the folder is removed after it.
    QTemporaryDir m_dir;
    std::unique_ptr<TestStore> m_store;
};
