#pragma once

#include <QStringList>
#include <functional>

#include "tablerepair.h"

namespace chronodex::maintenance {

// The running log of a verification: one line per table, the verdict appended to it, as the
// verification window shows it and `chronodex-cli verify` prints it. The line counter points at
// the line of the table being handled.
class RepairLog {
public:
    // Writes the log from the events of `repair`. Without `repair`, a damaged table is only
    // reported ("est endommagée.") and the run goes on.
    void attach(TableRepair& repair, bool repairDamaged = true);

    void beforeCheck(const QString& table);
    void checked(CheckStatus status, bool repairing);
    void repaired(const RepairOutcome& outcome);
    void finished();

    const QStringList& lines() const { return m_lines; }
    QString text() const { return m_lines.join(QLatin1Char('\n')); }
    int counter() const { return m_counter; }
    // Called after every change, on the thread of the run.
    std::function<void()> changed;

private:
    void appendToCurrent(const QString& text);
    void add(const QString& line);

    QStringList m_lines;
    int m_counter = 0;
};

}  // namespace chronodex::maintenance
