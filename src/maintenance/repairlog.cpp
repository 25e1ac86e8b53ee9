/*
 * Turns the events of a TableRepair run into lines of French text. A table starts with the line
 * from beforeCheck(); checked() and, after a rebuild, repaired() add the verdict to that line or
 * below it. m_counter is the index of the line, so whichever method ends a table must advance it
 * by the number of lines the table took, or the next verdict lands on the wrong line.
 */
#include "repairlog.h"

namespace chronodex::maintenance {

void RepairLog::attach(TableRepair& repair, bool repairDamaged) {
    repair.BeforeTableCheck = [this](const QString& table) { beforeCheck(table); };
    // The action comes in as TableRepair's proposal and is settled before checked() reads it, so
    // the log does not announce a rebuild that was turned down. The handlers capture this: the log
    // must outlive the run.
    repair.OnCheckTable = [this, repairDamaged](const QString&, CheckStatus status, CheckAction& action) {
        if (status == CheckStatus::Damaged && !repairDamaged)
            action = CheckAction::Continue;
        checked(status, action == CheckAction::Repair);
    };
    repair.OnRepairTable = [this](const QString&, const RepairOutcome& outcome) { repaired(outcome); };
}

void RepairLog::beforeCheck(const QString& table) {
    add(QStringLiteral("Table : ") + table + QStringLiteral(" ... "));
}

void RepairLog::checked(CheckStatus status, bool repairing) {
    switch (status) {
        case CheckStatus::Good:
            appendToCurrent(QStringLiteral(" OK"));
            add(QString());
            // With the table's line at index 0, the blank line is at 1 and the next table starts
            // at 2.
            m_counter += 2;
            break;
        case CheckStatus::Damaged:
            if (repairing) {
                appendToCurrent(QStringLiteral(" est endommagée. Réparation en cours ..."));
            } else {
                // No rebuild follows, so the table ends here; in the branch above the counter
                // stays put for repaired().
                appendToCurrent(QStringLiteral(" est endommagée."));
                add(QString());
                m_counter += 2;
            }
            break;
        case CheckStatus::NotVerifiable:
            add(QStringLiteral(" Impossible de vérifier .Probablement en utilisation ..."));
            m_counter += 2;
            break;
    }
    // appendToCurrent() does not notify, so this call is what shows the line when a rebuild
    // begins.
    if (changed)
        changed();
}

void RepairLog::repaired(const RepairOutcome& outcome) {
    if (outcome.status == RepairStatus::Failed) {
        add(QStringLiteral("Impossible de réparée. Réamorcer l'ordinateur et essayer de nouveau !"));
        add(QString());
        m_counter += 3;
    } else {
        appendToCurrent(QStringLiteral(" Table reparée !"));
        if (outcome.rowsRefused > 0) {
            // The rows a key refused are not lost: the line says where they are.
            add(outcome.keyviolFile.isEmpty()
                    ? QStringLiteral("%1 enregistrement(s) en double écarté(s), gardé(s) dans la copie de "
                                     "sauvegarde seulement.")
                          .arg(outcome.rowsRefused)
                    : QStringLiteral("%1 enregistrement(s) en double écarté(s), gardé(s) dans %2")
                          .arg(outcome.rowsRefused)
                          .arg(outcome.keyviolFile));
            // Counts the extra line about refused rows, making three with the two below.
            ++m_counter;
        }
        add(QString());
        m_counter += 2;
    }
    if (changed)
        changed();
}

void RepairLog::finished() {
    add(QStringLiteral("Vérification/Réparation terminée"));
    if (changed)
        changed();
}

void RepairLog::appendToCurrent(const QString& text) {
    // Guards the index when the counter points past the last line, as it would without a
    // beforeCheck() first.
    if (m_counter >= m_lines.size())
        m_lines.resize(m_counter + 1);
    m_lines[m_counter] += text;
}

void RepairLog::add(const QString& line) {
    m_lines << line;
    if (changed)
        changed();
}

}  // namespace chronodex::maintenance
