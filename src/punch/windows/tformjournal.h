#pragma once

#include <QList>
#include <QWidget>

#include "tables/journal.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMdiArea;
class QPushButton;
class QTableWidget;

namespace chronodex::core {
class TMasterData;
}

namespace chronodex::punch {

// "Journal des modifications": the journal of changes, filtered on the work dates, the
// employee, the user and the operation, one row a changed field (or a batch), in the order the
// changes were made. It only reads.
class TFormJournal : public QWidget {
    Q_OBJECT
public:
    explicit TFormJournal(core::TMasterData& md, QWidget* parent = nullptr);

    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    QLineEdit* employeeEdit() const { return m_employee; }
    QLineEdit* userEdit() const { return m_user; }
    QComboBox* operationBox() const { return m_operation; }
    QTableWidget* grid() const { return m_grid; }
    QLabel* countLabel() const { return m_count; }

    // Reads the journal through the filters and shows it.
    void BtnShowClick();

    static TFormJournal* open(core::TMasterData& md, QMdiArea* frame);

private:
    core::TMasterData& m_md;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QLineEdit* m_employee;
    QLineEdit* m_user;
    QComboBox* m_operation;
    QPushButton* m_show;
    QTableWidget* m_grid;
    QLabel* m_count;
};

}  // namespace chronodex::punch
