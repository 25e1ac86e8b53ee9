/*
 * Gives the export tests a store in a temporary folder, helpers that fill it row by row, and
 * helpers that read back what an export wrote. SetUp creates and opens the store and fixes the
 * environment; a test then adds cards and days, passes db, env and a selection to an export, and
 * compares the file with crlf(). The row helpers write through the same open db that the export
 * reads. A test may change env between runs.
 */
#pragma once

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "db/database.h"
#include "db/table.h"
#include "export/exportenvironment.h"
#include "db/periodchoice.h"

// File contents print as text, CR and LF shown as escapes, so that a failed comparison reads.
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"' << QByteArray(bytes).replace("\r\n", "\\r\\n\n").toStdString() << '"';
}

// A data folder with every table and an export folder holding an empty poin01.dbf; cards and
// punch days are added row by row. The environment is fixed: "." and "," as separators, the
// date format "j-m-a", 14 December 2026 at 09:05.
class ExportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The database calls return an error that converts to true, so ASSERT_FALSE means success.
        // The folder has to be created before it can be opened.
        ASSERT_FALSE(chronodex::db::Database::createDataFolder(m_dir.filePath("data"), exportFolder()));
        ASSERT_FALSE(db.open(m_dir.filePath("data")));
        // The separator at the end is added by hand, because env is filled here without
        // exportFolderOfAlias, which would add it.
        env.exportFolder = exportFolder() + "/";
        env.numbers = chronodex::exporting::NumberText(QLatin1Char('.'), QLatin1Char(','));
        env.now = QDateTime(QDate(2026, 12, 14), QTime(9, 5, 30));
    }

    QString exportFolder() const { return m_dir.filePath("export"); }
    QString exported(const QString& name) const { return QDir(exportFolder()).filePath(name); }

    // The defaults let a test name only the fields it is about. Designated initialisers must
    // follow the order of declaration, so moving a field breaks the tests that set it together
    // with others.
    struct Card {
        int succ = 1;
        int emp = 0;
        int dep = 1;
        int rsp = 1;
        double ot1 = 40;
        double ot2 = 50;
        QString prenom;
        QString nom;
        // Leaves both threshold fields unset instead of writing zeros; ot1 and ot2 are then
        // ignored.
        bool blankThresholds = false;
    };
    // An ASSERT in a helper returns from the helper only: the test is marked as failed but goes on
    // with its next statement.
    void addCard(const Card& c) {
        chronodex::db::Table t(db, "Card.DB");
        ASSERT_FALSE(t.open());
        ASSERT_FALSE(t.append());
        ASSERT_FALSE(t.setValue("Num_succ", c.succ));
        ASSERT_FALSE(t.setValue("Num_emp", c.emp));
        // Gives each card of a test its own number, also when one employee has several cards.
        ASSERT_FALSE(t.setValue("Num_car", 1000 + m_cards++));
        ASSERT_FALSE(t.setValue("Succ_rsp", c.rsp));
        ASSERT_FALSE(t.setValue("Model", "JOUR"));
        ASSERT_FALSE(t.setValue("Num_dep", c.dep));
        ASSERT_FALSE(t.setValue("Prenom", c.prenom));
        ASSERT_FALSE(t.setValue("Nom", c.nom));
        if (!c.blankThresholds) {
            ASSERT_FALSE(t.setValue("Wkly_OT1_Hrs", c.ot1));
            ASSERT_FALSE(t.setValue("Wkly_OT2_Hrs", c.ot2));
        }
        ASSERT_FALSE(t.post());
    }

    // Writes a card's text as a store made before control characters were refused held it,
    // past the data engine's value check.
    void storeAsAnOldStoreHeld(int emp, const QString& field, const QString& text) {
        chronodex::db::Table t(db, "Card.DB");
        ASSERT_FALSE(t.open());
        ASSERT_FALSE(t.first());
        while (!t.eof()) {
            if (t.value("Num_emp").toInt() == emp) {
                // Changes a copy of the row and hands it to the backend, since Table::setValue
                // would apply the check. Only the first card found for the employee is changed.
                chronodex::db::Row row = t.currentRow();
                row.values[t.fieldIndex(field)] = chronodex::db::Value(text);
                ASSERT_FALSE(db.backend().update(t.def(), row));
                return;
            }
            ASSERT_FALSE(t.next());
        }
        // Without this a wrong employee number would leave the store untouched and the test would
        // go on with ordinary text.
        FAIL() << "no card of employee " << emp;
    }

    // The date has no usable default: a QDate left out is null, so each day must name its own.
    struct Day {
        QDate date;
        int emp = 0;
        double hours = 0;
        int dep = 1;
        int succ = 1;
        int rsp = 1;
        double premium = 0;
        bool excluded = false;
        bool blankExcluded = false;
    };
    void addDay(const Day& d) {
        chronodex::db::Table t(db, "punch.DB");
        ASSERT_FALSE(t.open());
        ASSERT_FALSE(t.append());
        ASSERT_FALSE(t.setValue("Num_succ", d.succ));
        ASSERT_FALSE(t.setValue("Date_trav", d.date));
        ASSERT_FALSE(t.setValue("Succ_rsp", d.rsp));
        ASSERT_FALSE(t.setValue("Num_emp", d.emp));
        ASSERT_FALSE(t.setValue("Num_dep", d.dep));
        ASSERT_FALSE(t.setValue("Modele", "JOUR"));
        // Left unset, the field is blank in the store, which is a different case from a stored
        // false.
        if (!d.blankExcluded) {
            ASSERT_FALSE(t.setValue("CExclure", d.excluded));
        }
        // Eight o'clock as a fraction of a day. The 8.0 matters: 8 / 24 in integers would be 0.
        ASSERT_FALSE(t.setValue("Deb_jour", 8.0 / 24));
        ASSERT_FALSE(t.setValue("Hrs_trav", d.hours));
        ASSERT_FALSE(t.setValue("Hrs_prime", d.premium));
        ASSERT_FALSE(t.post());
    }

    // Monday 7 December 2026 to Sunday 20 December 2026 unless changed.
    chronodex::db::PeriodChoice selection(int days = 14) const {
        chronodex::db::PeriodChoice s;
        s.branch = 1;
        s.firstDate = kMonday;
        // The first day counts, hence the minus one: 14 days from 7 December end on the 20th, 7
        // days on the 13th.
        s.lastDate = kMonday.addDays(days - 1);
        s.firstEmployee = 0;
        // Above the longest employee number used in the tests, 1234567890, and still within a
        // 32-bit int.
        s.lastEmployee = 2000000000;
        s.firstDepartment = 0;
        s.lastDepartment = 999;
        return s;
    }

    static QByteArray readFile(const QString& path) {
        QFile f(path);
        // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void. An
        // unreadable file fails the test even if the expected content is empty.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
    // The last line gets its CR LF too, and an empty list gives an empty file.
    static QByteArray crlf(const QList<QByteArray>& lines) {
        QByteArray out;
        for (const QByteArray& l : lines)
            out += l + "\r\n";
        return out;
    }

    static inline const QDate kMonday{2026, 12, 7};
    // Declared before db on purpose: members are destroyed in reverse order, so the database goes
    // before its folder is removed.
    QTemporaryDir m_dir;
    chronodex::db::Database db;
    chronodex::exporting::ExportEnvironment env;
    int m_cards = 0;
};
