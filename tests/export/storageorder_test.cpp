// Two installations holding the same rows must write the same files, whatever order the rows
// were stored in: an employee with two cards in one branch, and with two punch days of one date
// in two departments, are the cases where the store's order used to show through.
#include <QFileInfo>
#include <algorithm>
#include <tuple>

#include "db/dbasefile.h"
#include "export/acombaexport.h"
#include "export/exportpunchdays.h"
#include "export/insyncexport.h"
#include "export/paieevolutiveexport.h"
#include "export/payatworkexport.h"
#include "export/payledgerexport.h"
#include "export/sageexport.h"
#include "exportfixture.h"

using namespace chronodex::exporting;
using chronodex::db::Table;
using chronodex::db::Value;

namespace {

using Fields = QList<std::pair<const char*, Value>>;

struct Rows {
    QList<Fields> cards, days;
};

Rows sameData() {
    const QDate monday(2026, 12, 7);
    Rows r;
    // Employee 10: two cards in branch 1 with different departments and overtime thresholds.
    r.cards = {{{"Num_succ", 1},
                {"Num_emp", 10},
                {"Num_car", 2001},
                {"Succ_rsp", 1},
                {"Model", "JOUR"},
                {"Num_dep", 3},
                {"Wkly_OT1_Hrs", 40.0},
                {"Wkly_OT2_Hrs", 50.0},
                {"Nom", "Tremblay"}},
               {{"Num_succ", 1},
                {"Num_emp", 10},
                {"Num_car", 2000},
                {"Succ_rsp", 1},
                {"Model", "JOUR"},
                {"Num_dep", 4},
                {"Wkly_OT1_Hrs", 5.0},
                {"Wkly_OT2_Hrs", 8.0},
                {"Nom", "Tremblay"}},
               {{"Num_succ", 1},
                {"Num_emp", 11},
                {"Num_car", 2002},
                {"Succ_rsp", 1},
                {"Model", "JOUR"},
                {"Num_dep", 3},
                {"Wkly_OT1_Hrs", 40.0},
                {"Wkly_OT2_Hrs", 50.0},
                {"Nom", "Roy"}}};
    // Employee 10 works two departments on Monday, starting at the same time; punch days of two
    // branches answer to branch 1.
    for (const auto& [succ, dep, hours] : {std::tuple{1, 5, 3.5}, {1, 2, 4.25}, {2, 7, 1.0}})
        r.days.append({{"Num_succ", succ},
                       {"Date_trav", monday},
                       {"Succ_rsp", 1},
                       {"Num_emp", 10},
                       {"Num_dep", dep},
                       {"Modele", "JOUR"},
                       {"CExclure", false},
                       {"Deb_jour", 8.0 / 24},
                       {"Hrs_trav", hours},
                       {"Hrs_prime", 0.5}});
    r.days.append({{"Num_succ", 1},
                   {"Date_trav", monday.addDays(1)},
                   {"Succ_rsp", 1},
                   {"Num_emp", 11},
                   {"Num_dep", 3},
                   {"Modele", "JOUR"},
                   {"CExclure", false},
                   {"Deb_jour", 8.0 / 24},
                   {"Hrs_trav", 8.0},
                   {"Hrs_prime", 0.0}});
    return r;
}

class StorageOrder : public ExportFixture {
protected:
    void store(const char* table, const QList<Fields>& rows) {
        Table t(db, table);
        ASSERT_FALSE(t.open());
        ASSERT_FALSE(t.emptyTable());
        for (const Fields& row : rows) {
            ASSERT_FALSE(t.append());
            for (const auto& [field, value] : row)
                ASSERT_FALSE(t.setValue(field, value)) << field;
            ASSERT_FALSE(t.post());
        }
    }

    void storeInOrder(bool reversed) {
        Rows r = sameData();
        if (reversed) {
            std::reverse(r.cards.begin(), r.cards.end());
            std::reverse(r.days.begin(), r.days.end());
        }
        store("Card.DB", r.cards);
        store("punch.DB", r.days);
    }

    // Every export's files, by name, after the rows were stored in one order.
    QList<std::pair<QString, QByteArray>> exportAll() {
        QStringList files;
        const auto take = [&](const ExportResult& r) {
            EXPECT_TRUE(r.ok()) << r.error.toStdString() << r.detail.toStdString();
            files += r.files;
        };
        take(AcombaExport(db, env).run(selection()));
        take(InsyncExport(db, env).run(selection()));
        take(PayAtWorkExport(db, env).run(selection()));
        take(PayLedgerExport(db, env).run(selection()));
        take(PaieEvolutiveExport(db, env).run(selection(), "PC"));
        take(SageExport(db, env).run(selection()));
        files.append(exported("poin01.dbf"));
        files.removeDuplicates();
        QList<std::pair<QString, QByteArray>> out;
        for (const QString& f : files)
            out.append({QFileInfo(f).fileName(), readFile(f)});
        return out;
    }

    // Every secondary index walked from first to last, as keys of punch.DB and Card.DB.
    QStringList walks() {
        QStringList out;
        for (const char* table : {"Card.DB", "punch.DB"}) {
            Table t(db, table);
            EXPECT_FALSE(t.open());
            QStringList names{""};
            for (const auto& ix : t.def().indexes)
                names.append(ix.name);
            for (const QString& name : names) {
                EXPECT_FALSE(t.setIndexName(name));
                QStringList keys;
                for (bool ok = !t.first(); ok && !t.eof(); ok = !t.next()) {
                    QStringList key;
                    for (int f : t.def().primary.fields)
                        key.append(t.value(f).debugText());
                    keys.append(key.join(' '));
                }
                // And back from the end: prior() must meet the same order.
                QStringList back;
                for (bool ok = !t.last(); ok && !t.bof(); ok = !t.prior()) {
                    QStringList key;
                    for (int f : t.def().primary.fields)
                        key.append(t.value(f).debugText());
                    back.prepend(key.join(' '));
                }
                EXPECT_EQ(back, keys) << table << " " << name.toStdString();
                out.append(QString("%1 %2: %3").arg(table, name, keys.join(" | ")));
            }
        }
        return out;
    }
};

TEST_F(StorageOrder, SameRowsInAnotherOrderGiveTheSameFilesAndWalks) {
    storeInOrder(false);
    const auto firstFiles = exportAll();
    const QStringList firstWalks = walks();
    storeInOrder(true);
    const auto secondFiles = exportAll();
    const QStringList secondWalks = walks();

    ASSERT_EQ(firstFiles.size(), secondFiles.size());
    for (qsizetype i = 0; i < firstFiles.size(); ++i) {
        EXPECT_EQ(firstFiles[i].first, secondFiles[i].first);
        EXPECT_EQ(firstFiles[i].second, secondFiles[i].second) << firstFiles[i].first.toStdString();
    }
    EXPECT_EQ(firstWalks, secondWalks);
}

// Equal index values come in the order of the rest of the primary key: the employee's first card
// is his lowest card number, his first punch day of a date the one of the lowest department.
TEST_F(StorageOrder, TiesComeInPrimaryKeyOrder) {
    storeInOrder(true);
    Table card(db, "Card.DB");
    ASSERT_FALSE(card.open());
    ASSERT_FALSE(card.setIndexName("ixCardNumDep"));
    ASSERT_TRUE(card.findKey({1, 3}));
    EXPECT_EQ(card.value("Num_emp").toInt(), 10);
    Table punch(db, "punch.DB");
    ASSERT_FALSE(punch.open());
    ASSERT_FALSE(punch.setIndexName("ixPunchNumEmp"));
    ASSERT_TRUE(punch.findKey({1, 10}));
    EXPECT_EQ(punch.value("Num_dep").toInt(), 2);
    ASSERT_FALSE(punch.setIndexName("ixPunchSuccRsp"));
    ASSERT_FALSE(punch.first());
    EXPECT_EQ(punch.value("Num_succ").toInt(), 1);
    EXPECT_EQ(punch.value("Num_dep").toInt(), 2);
    ASSERT_FALSE(punch.next());
    EXPECT_EQ(punch.value("Num_dep").toInt(), 5);
    ASSERT_FALSE(punch.next());
    EXPECT_EQ(punch.value("Num_succ").toInt(), 2);
}

// A period from year 1 to year 9999 visits only the dates that hold punch days.
TEST_F(StorageOrder, ExportOverTheWholeCalendarReadsOnlyDatesWithDays) {
    storeInOrder(false);
    chronodex::db::PeriodChoice everything = selection();
    everything.firstDate = QDate(1, 1, 1);
    everything.lastDate = QDate(9999, 12, 31);
    QList<ExportPunchDay> days;
    ASSERT_FALSE(
        readExportPunchDays(db, everything, everything.firstDate, everything.lastDate, false, &days));
    ASSERT_EQ(days.size(), 4);
    EXPECT_EQ(days[0].Num_dep, 2);
    EXPECT_EQ(days[1].Num_dep, 5);
    EXPECT_EQ(days[2].Num_succ, 2);
    EXPECT_EQ(days[3].Num_emp, 11);
    const ExportResult r = SageExport(db, env).run(everything);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.rows, 3);  // employee 10's Monday with its premium row, employee 11's Tuesday
}

}  // namespace
