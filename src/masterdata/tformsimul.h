#pragma once

#include <QDialog>
#include <memory>

#include "core/backgroundwork.h"
#include "db/database.h"
#include "punch/simulation.h"

class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QStandardItemModel;
class QTreeView;

namespace chronodex::masterdata {

// The comparison of a model's edited rules with its stored ones on a period: one line per
// employee, the changed days under it; Enter on a day shows both explanations side by side.
// The window only shows: the preview (punch::Simulation) reads and compares on a worker thread with
// a connection of its own, and the model window saves or drops the edit by what the user chose.
class TFormSimul : public QDialog {
    Q_OBJECT
public:
    enum class Choice { BackToEditing, Save, Drop };

    TFormSimul(db::Database& db, const QList<db::Value>& editedModel, const QDate& from, const QDate& to,
               QWidget* parent = nullptr);
    ~TFormSimul() override;

    // Starts the comparison on the period of the two dates; compared() tells when it has ended.
    void simulate();
    bool isComparing() const { return m_work.isRunning(); }
    Choice choice() const { return m_choice; }

    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    QTreeView* view() const { return m_view; }
    QStandardItemModel* lines() const { return m_lines; }
    QPlainTextEdit* whyBefore() const { return m_whyBefore; }
    QPlainTextEdit* whyAfter() const { return m_whyAfter; }
    QLabel* totals() const { return m_totals; }
    // Shows both explanations of the day on a row of the view (an employee's row shows none).
    void showDay(const QModelIndex& index);

signals:
    // The lines are shown, or `ok` is false and the reason is shown instead.
    void compared(bool ok);

private:
    void choose(Choice choice);
    void showLines(const QString& openError);

    QString m_folder;
    QList<db::Value> m_edited;
    core::BackgroundWork m_work;
    // Made and run by the worker; read here once it has ended. run() is its only read of the
    // store: the lines and explain() stand on what it kept.
    std::unique_ptr<punch::Simulation> m_running;
    std::unique_ptr<punch::Simulation> m_simulation;
    Choice m_choice = Choice::BackToEditing;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QTreeView* m_view;
    QStandardItemModel* m_lines;
    QLabel* m_totals;
    QPlainTextEdit* m_whyBefore;
    QPlainTextEdit* m_whyAfter;
};

}  // namespace chronodex::masterdata
