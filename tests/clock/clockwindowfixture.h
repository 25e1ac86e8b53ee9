/*
 * Prepares a complete installation in temporary folders and gives the window tests short helpers
 * to fill and inspect its tables. make() has to succeed first, since it opens the master data that
 * the other database helpers use and selects the settings file that mapPort() writes. The helpers
 * return plain values instead of asserting, so the calling test has to check them.
 */
#pragma once

// A demo installation for the clock windows: clocks in Poll_setup.db, the punch data files in a
// working folder of their own, and the port names mapped to simulators through a settings file
// that CHRONODEX_CONFIG names.

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

#include "../support/windowtestsupport.h"
#include "core/masterdata.h"
#include "db/condition.h"
#include "db/table.h"

namespace chronodex::testing {

struct ClockWindowFixture {
    DemoFolder demo;
    QTemporaryDir work;
    std::unique_ptr<core::TMasterData> md;
    QString previousFolder;

    // The database calls used here yield true on failure, hence the negations. The clock table is
    // emptied last, once the tables are open.
    bool make() {
        if (!demo.make() || !work.isValid())
            return false;
        md = std::make_unique<core::TMasterData>(demo.aliases);
        previousFolder = QDir::currentPath();
        QDir::setCurrent(work.path());
        qputenv("CHRONODEX_CONFIG", QFile::encodeName(work.filePath("ports.ini")));
        if (!md->tablesOpen())
            return false;
        // The tests list their own clocks.
        db::Table clocks(md->database(), "Poll_setup.db");
        return !clocks.open() && !clocks.emptyTable();
    }

    // This body runs before the members are destroyed, so the process has left the working folder
    // by the time QTemporaryDir deletes it. An empty previousFolder means that make() stopped
    // before changing folder.
    ~ClockWindowFixture() {
        if (!previousFolder.isEmpty())
            QDir::setCurrent(previousFolder);
    }

    void mapPort(const QString& name, const QString& device) {
        QSettings ini(work.filePath("ports.ini"), QSettings::IniFormat);
        ini.setValue("Ports/" + name, device);
        // Writes the entry to disk now, for readers that open the file on their own.
        ini.sync();
    }

    // Description and file name follow from the branch: 3 gives "Quai 3" and "clock3.dat".
    bool addClock(int branch, const QString& model, const QString& port, bool active) {
        db::Table t(md->database(), "Poll_setup.db");
        if (t.open() || t.append())
            return false;
        const QList<std::pair<QString, db::Value>> values = {
            {"Num_succ", branch},   {"Model", model},  {"Desc", QString("Quai %1").arg(branch)},
            {"Conn_type", "Cable"}, {"Port", port},    {"Baud", "9600"},
            {"Parity", "None"},     {"Stop_bit", "1"}, {"Word_len", "8"},
            {"Flow", "None"},       {"Wait_rx", 100},  {"Filename", QString("clock%1.dat").arg(branch)},
            {"Active", active}};
        for (const auto& [field, value] : values)
            if (t.setValue(field, value))
                return false;
        return !t.post();
    }

    bool setSysCounter(int operation) {
        db::Table& system = md->TblSystem();
        return !system.edit() && !system.setValue("Sys_counter", operation) && !system.post();
    }

    // Returns -1 when the table cannot be read, which keeps a failure apart from a branch with no
    // rows.
    int importRows(int branch) {
        db::Table t(md->database(), "Import.DB");
        if (t.open() || t.setFilter(db::Condition::eq("Num_succ", branch)))
            return -1;
        return static_cast<int>(t.recordCount());
    }
};

}  // namespace chronodex::testing
