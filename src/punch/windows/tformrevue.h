#pragma once

#include <QPointer>
#include <QWidget>

#include "punch/revue.h"

class QLabel;
class QMdiArea;
class QStandardItemModel;
class QTableView;

namespace chronodex::core {
class TMasterData;
class TBrDateForm;
}  // namespace chronodex::core

namespace chronodex::punch {

class TFormPunch;

// "À revoir": the days of the chosen period that need a supervisor, one line a day with its
// reasons (punch::Revue). Enter on a line opens the punch window on that day; the list is read
// again each time a day is saved there.
class TFormRevue : public QWidget {
    Q_OBJECT
public:
    TFormRevue(core::TMasterData& md, QMdiArea* frame, core::TBrDateForm* picker, QWidget* parent = nullptr);
    ~TFormRevue() override;

    // Reads the list again for the period of the selection; false after showing why it could not.
    bool refresh();
    // Opens the punch window on the day of a row of the list.
    TFormPunch* openDay(int row);

    QTableView* view() const { return m_view; }
    QStandardItemModel* lines() const { return m_lines; }
    QLabel* count() const { return m_count; }

    static void open(core::TMasterData& md, QMdiArea* frame, core::TBrDateForm* picker);

private:
    core::TMasterData& m_md;
    QMdiArea* m_frame;
    core::TBrDateForm* m_picker;
    Revue m_revue;
    QTableView* m_view;
    QStandardItemModel* m_lines;
    QLabel* m_count;
    QPointer<TFormPunch> m_punch;
};

}  // namespace chronodex::punch
