#pragma once

#include <QDialog>

#include "db/dateformat.h"

class QComboBox;
class QLineEdit;

namespace chronodex::ui {
class TDBEdit;
}

namespace chronodex::core {

class TMasterData;

// The system settings window: the first day of a pay period and the date format, edited on the
// shared system record, which it creates on an empty table. Closing always posts and resets the
// shared data module; there is no cancel.
class TFormSystem : public QDialog {
    Q_OBJECT
public:
    explicit TFormSystem(TMasterData& md, QWidget* parent = nullptr);

    QComboBox* orderList() const { return m_order; }
    QComboBox* separatorList() const { return m_separator; }
    ui::TDBEdit* dateField() const { return m_date; }
    QString formatText() const;

    void done(int result) override;

private:
    void chooseOrder(int index);
    void chooseSeparator(int index);
    void writeFormat(const QString& format);
    void showFormat();

    TMasterData& m_md;
    ui::TDBEdit* m_date;
    QComboBox* m_order;
    QComboBox* m_separator;
    QLineEdit* m_format;
    // The format being chosen, unposted: the date field shows the date in it at once.
    db::DateFormat m_shownFormat;
    bool m_closed = false;
};

}  // namespace chronodex::core
