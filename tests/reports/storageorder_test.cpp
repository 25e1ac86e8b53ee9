// Two installations holding the same rows must print the same reports and show the same records
// in the same order, whatever order the rows were stored in. The rows below are the cases where
// the store's order used to show through: an employee whose days were converted late week first,
// with two punch days of one date in two departments and one punched at another branch, two
// cards of one employee, and tardiness and department-hours records that share their key.
#include <gtest/gtest.h>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <random>

#include "db/database.h"
#include "db/table.h"
#include "reports/pagesink.h"
#include "reports/reportcatalog.h"
#include "reports/reportlayout.h"
#include "teststore.h"

using namespace chronodex;
using db::Value;

namespace {

using Fields = QList<std::pair<const char*, Value>>;
using Rows = QList<std::pair<const char*, Fields>>;  // table, record

double at(int hour, int minute) {
    return (hour * 60 + minute) / 1440.0;
}

Fields punchDay(int succ, const QDate& date, int emp, int dep, double hours, double start = at(8, 0)) {
    return {{"Num_succ", succ},     {"Date_trav", date}, {"Succ_rsp", 1},          {"Num_emp", emp},
            {"Num_dep", dep},       {"Modele", "JOUR"},  {"CExclure", false},      {"Deb_arrond", "O"},
            {"Fin_arrond", "O"},    {"Deb_jour", start}, {"Fin_jour", at(16, 0)}, {"Hrs_trav", hours},
            {"Hrs_prime", hours / 8}};
}

Rows sameRows() {
    Rows r;
    for (const auto& [number, name] : {std::pair{10, "Cuisine"}, {20, "Service"}, {30, "Caisse"}})
        r.append({"Departement.db", {{"Num_dep", number}, {"Nom_dep", name}, {"CExclude", false}}});
    for (const auto& [code, desc] : {std::pair{3, "Heures ajoutées"}, {1, "Retard excusé"}})
        r.append({"Code.db", {{"Code", code}, {"Desc", desc}}});
    r.append({"Model.DB", {{"Num_succ", 1}, {"Model", "JOUR"}, {"Hrs_nou", 0.0}, {"CAuthorisation", true}}});
    // Employee 101 has two cards; the second, of the higher card number, names him otherwise.
    const auto card = [](int emp, int car, int dep, const char* prenom, const char* nom) {
        return Fields{{"Num_succ", 1},     {"Num_emp", emp},   {"Num_car", car}, {"Succ_rsp", 1},
                      {"Model", "JOUR"},   {"Num_dep", dep},   {"Prenom", prenom}, {"Nom", nom},
                      {"Function", "Cuisinier"}, {"CExclure", false}};
    };
    r.append({"Card.DB", card(101, 2001, 20, "Marie", "Tremblay")});
    r.append({"Card.DB", card(101, 2000, 10, "Marie-Ève", "Tremblay")});
    r.append({"Card.DB", card(102, 2002, 10, "Jean", "Roy")});
    r.append({"Card.DB", card(103, 2003, 30, "Luc", "Gagné")});
    // Converted 21 to 25 December first, then 14 to 18 December.
    for (int d = 21; d <= 25; ++d)
        r.append({"punch.DB", punchDay(1, QDate(2026, 12, d), 101, 10, 7.245)});
    for (int d = 14; d <= 18; ++d)
        r.append({"punch.DB", punchDay(1, QDate(2026, 12, d), 101, 10, 2.675)});
    // Two departments of one date starting at the same time, and a day at another branch.
    r.append({"punch.DB", punchDay(1, QDate(2026, 12, 15), 101, 30, 1.335)});
    r.append({"punch.DB", punchDay(1, QDate(2026, 12, 15), 101, 20, 0.125)});
    r.append({"punch.DB", punchDay(2, QDate(2026, 12, 15), 101, 20, 3.0)});
    for (int d = 14; d <= 18; ++d)
        r.append({"punch.DB", punchDay(1, QDate(2026, 12, d), 102, 10 * (d % 3 + 1), 9.995)});
    r.append({"punch.DB", punchDay(1, QDate(2026, 12, 25), 103, 30, 100.05)});
    // Two tardiness records of one key, in two departments, with the names of the day.
    const auto late = [](const QDate& date, int dep, int minutes, const char* prenom) {
        return Fields{{"Num_succ", 1},       {"Num_emp", 101}, {"Date_ret", date},   {"Min_retard", minutes},
                      {"Num_retard", 1},     {"Ent_retard", minutes}, {"Pcn_manque", 0}, {"Succ_rsp", 1},
                      {"Num_dep", dep},      {"Prenom", prenom}, {"Nom", "Tremblay"}};
    };
    r.append({"Retard.DB", late(QDate(2026, 12, 15), 30, 12, "Marie-Ève")});
    r.append({"Retard.DB", late(QDate(2026, 12, 15), 20, 5, "Marie")});
    r.append({"Retard.DB", late(QDate(2026, 12, 16), 10, 7, "Marie")});
    // Department hours of one key, of both types.
    for (const auto& [type, hours] : {std::pair{"R", 2.675}, {"P", 0.335}, {"R", 7.245}})
        r.append({"Hrsdept.DB",
                  {{"Num_succ", 1}, {"Date_per", QDate(2026, 12, 15)}, {"Num_dept", 10}, {"Num_emp", 101},
                   {"Type", type}, {"Num_hrs", hours}}});
    // Supervisor transactions for the authorisation report.
    for (const auto& [time, value] : {std::pair{at(9, 0), 2}, {at(7, 30), 1}})
        r.append({"Import.DB",
                  {{"Num_succ", 1}, {"Card_id", 2001}, {"Date_trav", QDate(2026, 12, 15)}, {"Punch_time", time},
                   {"Code_val", value}, {"Id", "A"}, {"Super_id", 2002}, {"Super_code", 3}, {"Field14", "*"}}});
    return r;
}

enum class Order { AsGiven, Reversed, Shuffled };

Rows inOrder(Order order) {
    Rows r = sameRows();
    if (order == Order::Reversed) {
        std::reverse(r.begin(), r.end());
    } else if (order == Order::Shuffled) {
        // A fixed permutation: the same on every machine and standard library.
        std::mt19937 random(20261214);
        for (qsizetype i = r.size() - 1; i > 0; --i)
            std::swap(r[i], r[qsizetype(random() % std::uint32_t(i + 1))]);
    }
    return r;
}

class ReportStorageOrder : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_store = std::make_unique<TestStore>(GetParam(), m_dir.filePath("stores"));
        if (!m_store->skipReason().isEmpty())
            GTEST_SKIP() << m_store->skipReason().toStdString();
        ASSERT_FALSE(db::Database::createDataFolder(m_store->location()));
        ASSERT_FALSE(m_db.open(m_store->location()));
        m_env.numbers = {QLatin1Char('.'), QLatin1Char(',')};
        m_env.now = QDateTime(QDate(2026, 12, 28), QTime(9, 5, 30));
        m_selection.branch = 1;
        m_selection.model = "JOUR";
        m_selection.firstDate = QDate(2026, 12, 14);
        m_selection.lastDate = QDate(2026, 12, 25);
        m_selection.firstEmployee = 0;
        m_selection.lastEmployee = 999999;
        m_selection.firstDepartment = 0;
        m_selection.lastDepartment = 9999;
    }

    void store(Order order) {
        for (const char* table : {"Departement.db", "Code.db", "Model.DB", "Card.DB", "punch.DB", "Retard.DB",
                                  "Hrsdept.DB", "Import.DB", "TmpHrs_dept.db"}) {
            db::Table t(m_db, table);
            ASSERT_FALSE(t.open()) << table;
            ASSERT_FALSE(t.emptyTable()) << table;
        }
        for (const auto& [table, fields] : inOrder(order)) {
            db::Table t(m_db, table);
            ASSERT_FALSE(t.open()) << table;
            ASSERT_FALSE(t.append());
            for (const auto& [field, value] : fields)
                ASSERT_FALSE(t.setValue(field, value)) << table << " " << field;
            ASSERT_FALSE(t.post()) << table;
        }
    }

    // Every report, page by page, as its lines read.
    QStringList printed(reports::ReportKind kind) {
        reports::ReportRequest request;
        request.kind = kind;
        request.selection = m_selection;
        request.periods = 2;
        bool skip = false;
        QString notice;
        EXPECT_FALSE(reports::prepareReport(m_db, &request, &skip, &notice));
        EXPECT_FALSE(skip) << notice.toStdString();
        reports::PageCollector pages;
        const reports::LayoutResult r =
            reports::layoutReport(m_db, reports::buildReport(request), m_env, pages);
        EXPECT_FALSE(r.error) << r.error.message.toStdString();
        QStringList lines;
        for (const reports::Page& p : pages.pages)
            lines << QStringLiteral("-- page %1").arg(p.number) << p.readingLines();
        return lines;
    }

    // What a window's cursor meets on every order it offers, forwards and backwards: the punch
    // window's navigation, the grids, the lookups.
    QStringList walked() {
        QStringList out;
        for (const db::TableDef& def : db::Catalogue::tables()) {
            if (def.dbase || !def.hasKey())
                continue;
            db::Table t(m_db, def.fileName);
            EXPECT_FALSE(t.open());
            QStringList orders{QString()};
            for (const db::IndexDef& ix : def.indexes)
                orders.append(ix.name);
            for (const QString& name : orders) {
                EXPECT_FALSE(t.setIndexName(name));
                QStringList forwards, backwards;
                for (bool ok = !t.first(); ok && !t.eof(); ok = !t.next())
                    forwards.append(record(t));
                for (bool ok = !t.last(); ok && !t.bof(); ok = !t.prior())
                    backwards.prepend(record(t));
                EXPECT_EQ(backwards, forwards) << def.fileName.toStdString() << " " << name.toStdString();
                out << def.fileName + QLatin1Char(' ') + name << forwards;
            }
        }
        return out;
    }

    static QString record(const db::Table& t) {
        QStringList values;
        for (int f = 0; f < t.def().fields.size(); ++f)
            values.append(t.value(f).debugText());
        return values.join(QLatin1Char('|'));
    }

    db::Database m_db;
    reports::ReportEnvironment m_env;
    reports::ReportSelection m_selection;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestStore> m_store;
};

const QList<reports::ReportKind> kEveryReport = {
    reports::ReportKind::Daily,          reports::ReportKind::Weekly,
    reports::ReportKind::PunchCard,      reports::ReportKind::Employees,
    reports::ReportKind::Codes,          reports::ReportKind::Departments,
    reports::ReportKind::Authorisations, reports::ReportKind::TardinessSummary,
    reports::ReportKind::TardinessDetail, reports::ReportKind::HoursByDepartment,
    reports::ReportKind::LabelsFront,    reports::ReportKind::LabelsBack,
    reports::ReportKind::PayLedger};

TEST_P(ReportStorageOrder, SameRowsInAnotherOrderPrintTheSameReportsAndWalkAlike) {
    QList<QStringList> first;
    store(Order::AsGiven);
    for (reports::ReportKind kind : kEveryReport)
        first.append(printed(kind));
    const QStringList firstWalks = walked();
    for (Order order : {Order::Reversed, Order::Shuffled}) {
        store(order);
        for (qsizetype k = 0; k < kEveryReport.size(); ++k)
            EXPECT_EQ(printed(kEveryReport[k]).join('\n').toStdString(), first[k].join('\n').toStdString())
                << reports::reportNames()[int(kEveryReport[k])].toStdString() << " stored "
                << (order == Order::Reversed ? "reversed" : "shuffled");
        EXPECT_EQ(walked(), firstWalks);
    }
}

// The punch card lists an employee's days by date, then responsible branch and department; the
// pay ledger prints the department of the employee's last day in that order.
TEST_P(ReportStorageOrder, PunchCardListsDaysByDateAndTheLedgerTakesTheLastDayInKeyOrder) {
    store(Order::AsGiven);
    const QStringList card = printed(reports::ReportKind::PunchCard);
    QStringList dates;
    QString employee;
    for (const QString& line : card) {
        if (QRegularExpression("^\\d{3}\t\\D").match(line).hasMatch())
            employee = line.section('\t', 0, 0);
        else if (employee == "101" && QRegularExpression("^\\d\\d-12-26\t1\t").match(line).hasMatch())
            dates.append(line.section('\t', 0, 0) + ' ' + line.section('\t', 2, 2));
    }
    EXPECT_EQ(dates.join(", ").toStdString(),
              "14-12-26 10, 15-12-26 10, 15-12-26 20, 15-12-26 30, 16-12-26 10, 17-12-26 10, 18-12-26 10, "
              "21-12-26 10, 22-12-26 10, 23-12-26 10, 24-12-26 10, 25-12-26 10");

    // Employee 101's last day in key order is his day of the 25th in department 10, though the
    // day stored last is of the 15th in department 20 (at branch 2).
    // (His day at branch 2 makes a line of its own, after employee 103's.)
    const QStringList ledger = printed(reports::ReportKind::PayLedger).filter(QRegularExpression("^101\t"));
    ASSERT_EQ(ledger.size(), 2);
    EXPECT_EQ(ledger[0].section('\t', 1, 1), "10");
}

INSTANTIATE_TEST_SUITE_P(Stores, ReportStorageOrder, ::testing::Values(StoreKind::Embedded, StoreKind::Server),
                         [](const auto& info) { return storeKindName(info.param); });

}  // namespace
