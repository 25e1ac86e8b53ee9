#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "calc/punchdayengine.h"
#include "db/dateformat.h"
#include "db/table.h"
#include "punchdaymapping.h"
#include "tables/closeddates.h"
#include "tables/journal.h"

namespace chronodex::punch {

// The key of a day as it was shown: the tardiness and department-hours records of a day are
// found by it, so a change of key replaces the records of the old key when it is saved.
struct RememberedKey {
    qint32 Num_succ = 0;
    qint32 Num_emp = 0;
    QDate Date_trav;
    qint32 Num_dep = 0;
    bool operator==(const RememberedKey&) const = default;
};

// The day's state, first that holds: rounding "N" at the start or the end, modified by hand,
// a missing punch, or as the conversion left it.
enum class PunchDayState { AuthorisationStart, AuthorisationEnd, Modified, Error, Original };

// The search of the punch window; an unset criterion matches every valid value.
struct PunchSearch {
    std::optional<QDate> date;
    std::optional<qint32> branch;
    std::optional<qint32> employee;
};

// What the window shows beside the fields of the current day.
struct PunchDayView {
    QString roundedStart;
    QString roundedEnd;
    std::array<QString, 5> departures;
    std::array<QString, 5> adjustedReturns;
    int entryLateness = 0;
    std::array<int, 5> breakLateness{};
    QString workedHours;   // "##.00"
    QString premiumHours;  // "##.00"
    QString weekday;
    PunchDayState state = PunchDayState::Original;
    QString stateText;
    QString cardNumber;
    QString firstName;
    QString lastName;
};

// The punch editing work without a window: browses punch.DB, recalculates the current day with
// the one PunchDayEngine (editing variant) at every field change, and saves a day with its
// tardiness and department-hours records in one transaction. The changes of the current day are
// held in the cursor's edit buffer until the save question is answered; nothing moves the cursor
// before it has been.
class PunchEditor : public QObject {
    Q_OBJECT
public:
    enum class Answer { Yes, No, Cancel };

    PunchEditor(db::Database& db, db::DateFormat dateFormat, QStringList weekdayNames,
                QObject* parent = nullptr);
    ~PunchEditor() override;

    // Opens the tables and shows the last day.
    db::DbError open();
    void close();

    db::Table& TblPunch() { return *m_punch; }
    calc::PunchDayEngine& engine() { return m_engine; }
    const PunchDayView& view() const { return m_view; }
    const RememberedKey& rememberedKey() const { return m_key; }
    const calc::PunchDayRecord& day() const { return m_day; }
    // The model and card of the current day; null when there is none.
    const StoredModel* model() const { return m_model ? &*m_model : nullptr; }
    const StoredCard* card() const { return m_card ? &*m_card : nullptr; }
    bool modified() const { return m_modified; }
    bool hasDay() const;
    // A day of a closed date is shown, not changed: save and delete refuse it.
    bool readOnly() const { return m_closing.has_value(); }
    // "Période clôturée le … par …" for a day of a closed date; empty otherwise.
    QString closedText() const;
    // The journal's entries of the day shown (its branch, date and employee), oldest first.
    db::DbError history(QList<tables::JournalEntry>* out);
    // Who the journal names for the days saved; the process's user unless set.
    void setAuthor(const tables::JournalAuthor& author) { m_journal.setAuthor(author); }

    // The save question ("Enregistrer les modifications avant de continuer ?"); without one, the
    // answer is Cancel, so that no work is lost to a move nobody confirmed.
    void setSaveQuestion(std::function<Answer()> ask) { m_askSave = std::move(ask); }
    // The deletion question; true goes on.
    void setDeleteQuestion(std::function<bool()> ask) { m_askDelete = std::move(ask); }

    // Moves and inserts ask the save question first when the day is modified. `abandoned` is set
    // when the user answered Cancel; an error (a refused save) leaves the changes pending.
    db::DbError first(bool* abandoned = nullptr);
    db::DbError prior(bool* abandoned = nullptr);
    db::DbError next(bool* abandoned = nullptr);
    db::DbError last(bool* abandoned = nullptr);
    db::DbError refresh(bool* abandoned = nullptr);
    db::DbError insert(bool* abandoned = nullptr);
    // The navigator's post: the save question when modified.
    db::DbError post(bool* abandoned = nullptr);
    // The navigator's cancel: the changes are discarded.
    void cancel();
    // Asks the deletion question, then deletes the day with its records in one transaction.
    db::DbError deleteDay(bool* abandoned = nullptr);
    // Closing: the save question when modified; false when the window should stay open.
    bool canClose(db::DbError* error = nullptr);
    // Restricts the days to the search (after the save question); the first match is shown.
    db::DbError search(const PunchSearch& criteria, bool* abandoned = nullptr);

    // Reads the texts of the three search boxes (empty: unset) in the installation's date format;
    // nullopt and `error` naming the box when a text cannot be read.
    static std::optional<PunchSearch> readSearch(const QString& date, const QString& branch,
                                                 const QString& employee, const db::DateFormat& format,
                                                 QString* error);

    // Yes to the save question: marks the day modified, stores the hours and replaces the day's
    // records, all in one transaction. On a refusal the changes stay pending.
    db::DbError save();
    // No to the save question.
    void discard();

    // The operations of the window, on the current day.
    void PopulateFields();
    void UpdateDebJour();
    void UpdateFinJour();
    void UpdatePauseDiner();
    void UpdateHrsTrav();
    void UpdateModel();
    void UpdateNumEmp();
    // Deletes the records of the remembered key; part of save(), inside its transaction.
    db::DbError DeleteRecords();
    db::DbError PostRecords();

    // Lists of the boxes: the day's branch's models and cards, every department and branch.
    QList<QString> branchModels(qint32 branch);
    QList<StoredCard> branchCards(qint32 branch);
    QList<std::pair<qint32, QString>> departments();
    QList<qint32> branches();
    QString departmentName(qint32 number);

    static QString stateText(PunchDayState state);
    // Decimal hours in the format "##.00".
    static QString hoursText(double hours);

signals:
    // The view changed: the day moved or was recalculated.
    void viewChanged();
    // The modified flag changed.
    void modifiedChanged(bool modified);
    // A day was written by save(), its records with it.
    void saved();
    // An error of the data engine outside an operation that returns it (copying a model's or a
    // card's settings into the day, taking changes back after a refused save).
    void failed(const QString& message);

private:
    db::DbError resolvePending(bool* abandoned);
    db::DbError move(const std::function<db::DbError()>& step, bool* abandoned);
    void TblPunchFieldChanged(int field);
    void readDay();
    void lookUpModel();
    void lookUpCard();
    void setModified(bool on);
    void report(const db::DbError& error);
    void showResults();
    // Writes a field of the edit buffer without it counting as a user's change.
    db::DbError writeQuietly(int field, const db::Value& value);
    void restorePending(const db::Row& row, bool wasInsert);
    // The closing of a branch's date, if it is closed.
    db::DbError closingOf(qint32 branch, const QDate& date, std::optional<tables::ClosedDate>* out);
    db::DbError refuseClosed(const RememberedKey& stored, const calc::PunchDayRecord& day);

    db::Database& m_db;
    db::DateFormat m_dateFormat;
    QStringList m_weekdayNames;
    std::unique_ptr<db::Table> m_punch;
    std::unique_ptr<db::Table> m_modelTable;
    std::unique_ptr<db::Table> m_cardTable;
    std::unique_ptr<db::Table> m_retard;
    std::unique_ptr<db::Table> m_hrsdept;
    calc::PunchDayEngine m_engine{calc::CalcVariant::Editing};
    calc::PunchDayRecord m_day;
    std::optional<StoredModel> m_model;
    std::optional<StoredCard> m_card;
    RememberedKey m_key;
    PunchDayView m_view;
    bool m_modified = false;
    bool m_quiet = false;
    std::function<Answer()> m_askSave;
    std::function<bool()> m_askDelete;
    QList<std::pair<qint32, QString>> m_departments;
    bool m_departmentsRead = false;
    std::optional<tables::ClosedDate> m_closing;
    tables::Journal m_journal;
};

}  // namespace chronodex::punch
