/*
 * Gives each report test a fresh database in a temporary folder and lays reports out into pages
 * kept in memory. SetUp creates and opens the folder, then fills env and selection; the add
 * functions write one row per call, and layout reads those rows through the same open db. A test
 * therefore adds its rows first, changes selection if it needs to, and calls layout last. The
 * default selection is branch 1 for the week of 7 to 13 December 2026, which ends the day before
 * env.now.
 */
#pragma once

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "db/database.h"
#include "db/table.h"
#include "reports/pagesink.h"
#include "reports/reportcatalog.h"
#include "reports/reportlayout.h"

// A data folder with every table; cards, departments, codes and punch days are added row by
// row. Reports are laid out with a fixed environment: "j-m-a", "." and ",", 14 December 2026
// at 09:05.
class ReportFixture : public ::testing::Test {
protected:
    // The database calls return an error object that is false on success, hence ASSERT_FALSE. The
    // folder has to be created before it can be opened, and a derived fixture has to call this
    // SetUp before it adds rows.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_FALSE(chronodex::db::Database::createDataFolder(dataFolder()));
        ASSERT_FALSE(db.open(dataFolder()));
        env.numbers = {QLatin1Char('.'), QLatin1Char(',')};
        env.now = QDateTime(QDate(2026, 12, 14), QTime(9, 5, 30));
        selection.branch = 1;
        selection.firstDate = QDate(2026, 12, 7);
        selection.lastDate = QDate(2026, 12, 13);
        selection.firstEmployee = 0;
        selection.lastEmployee = 999999;
        selection.firstDepartment = 0;
        selection.lastDepartment = 9999;
    }

    QString dataFolder() const { return m_dir.filePath("data"); }

    using Fields = QList<std::pair<QString, chronodex::db::Value>>;
    // Opens the table anew for each row and writes it in the order append, setValue, post; the row
    // is stored by post. A failed ASSERT leaves this function but not the calling test, which goes
    // on without the row.
    void add(const QString& table, const Fields& fields) {
        chronodex::db::Table t(db, table);
        ASSERT_FALSE(t.open());
        ASSERT_FALSE(t.append());
        for (const auto& [name, value] : fields)
            ASSERT_FALSE(t.setValue(name, value)) << name.toStdString();
        ASSERT_FALSE(t.post());
    }

    struct Card {
        int emp = 0;
        int car = 0;
        QString prenom;
        QString nom;
        int dep = 10;
        int succ = 1;
        int rsp = 1;
        bool excluded = false;
    };
    // A card number of 0 means "not given" and becomes 1000 plus the employee number, so employee
    // 5 gets card 1005 and cards stay distinct without the test naming them.
    void addCard(const Card& c) {
        add("Card.DB", {{"Num_succ", c.succ},
                        {"Num_emp", c.emp},
                        {"Num_car", c.car ? c.car : 1000 + c.emp},
                        {"Succ_rsp", c.rsp},
                        {"Model", "JOUR"},
                        {"Num_dep", c.dep},
                        {"Prenom", c.prenom},
                        {"Nom", c.nom},
                        {"Function", "Opérateur"},
                        {"CExclure", c.excluded}});
    }

    // Times are fractions of a day: 8.0 / 24 is 08:00 and 16.0 / 24 is 16:00. The hours are stored
    // as given and are not worked out from the times, so a test that changes start or end sets
    // hours too if they must agree.
    struct Day {
        QDate date;
        int emp = 0;
        double hours = 8;
        double premium = 0;
        int dep = 10;
        int succ = 1;
        int rsp = 1;
        double start = 8.0 / 24;
        double end = 16.0 / 24;
        QString startRounding = "O";
        QString endRounding = "O";
        int missing = 0;
        int extra = 0;
        int adjusted = 0;
        bool excluded = false;
    };
    // Each day has one break, out at 12:00 and back at 12:30; the other four out and in pairs are
    // 0.
    void addDay(const Day& d) {
        add("punch.DB", {{"Num_succ", d.succ},
                         {"Date_trav", d.date},
                         {"Succ_rsp", d.rsp},
                         {"Num_emp", d.emp},
                         {"Num_dep", d.dep},
                         {"Modele", "JOUR"},
                         {"CExclure", d.excluded},
                         {"Deb_arrond", d.startRounding},
                         {"Fin_arrond", d.endRounding},
                         {"Min_extra", d.extra},
                         {"Hrs_adj", d.adjusted},
                         {"Pcn_manque", d.missing},
                         {"Deb_jour", d.start},
                         {"Out1", 12.0 / 24},
                         {"In1", 12.5 / 24},
                         {"Out2", 0.0},
                         {"In2", 0.0},
                         {"Out3", 0.0},
                         {"In3", 0.0},
                         {"Out4", 0.0},
                         {"In4", 0.0},
                         {"Out5", 0.0},
                         {"In5", 0.0},
                         {"Fin_jour", d.end},
                         {"Hrs_trav", d.hours},
                         {"Hrs_prime", d.premium}});
    }
    void addDepartment(int number, const QString& name, bool exclude = false) {
        add("Departement.db", {{"Num_dep", number}, {"Nom_dep", name}, {"CExclude", exclude}});
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a
    // failure the pages collected so far are still returned. The page count in the result must
    // match the pages the sink received.
    QList<chronodex::reports::Page> layout(const chronodex::reports::ReportDefinition& report) {
        chronodex::reports::PageCollector pages;
        const chronodex::reports::LayoutResult r = chronodex::reports::layoutReport(db, report, env, pages);
        EXPECT_FALSE(r.error) << r.error.message.toStdString();
        EXPECT_FALSE(r.cancelled);
        EXPECT_EQ(r.pages, pages.pages.size());
        return pages.pages;
    }
    // Copies selection at the time of the call, so changes made to it before the call take effect.
    QList<chronodex::reports::Page> layout(chronodex::reports::ReportKind kind) {
        chronodex::reports::ReportRequest request;
        request.kind = kind;
        request.selection = selection;
        return layout(chronodex::reports::buildReport(request));
    }

    // The lines of a page that contain `text`.
    static QStringList linesWith(const chronodex::reports::Page& page, const QString& text) {
        // A substring match that respects case, over lines whose cells are joined by tabs.
        return page.readingLines().filter(text);
    }

    chronodex::db::Database db;
    chronodex::reports::ReportEnvironment env;
    chronodex::reports::ReportSelection selection;

private:
    QTemporaryDir m_dir;
};
