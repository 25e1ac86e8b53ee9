/*
 * Drives a real punch window, and later the closing and journal windows, against a demo database,
 * checking both what the widgets show and what the tables hold. Qt Test runs the slots in
 * declaration order: initTestCase builds the database, the rounding model and the employee cards
 * once, and init refills the three day tables before each test and each data row. The master data
 * object lives for the whole run, so what is written elsewhere, such as journal entries, carries
 * over to later tests. Tests act through the window's accessors, then read the tables afresh with
 * rows() to tell unsaved edits from stored ones.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <QDateEdit>
#include <QTableWidget>
#include "../../support/windowtestsupport.h"
#include "core/masterdata.h"
#include "db/decimalrounding.h"
#include "db/table.h"
#include "punch/windows/tformcloture.h"
#include "punch/windows/tformjournal.h"
#include "punch/windows/tformpunch.h"
#include "tables/closeddates.h"
#include "tables/journal.h"
#include "ui/dbedit.h"
#include "ui/dblookupcombo.h"

using namespace chronodex;
using db::Condition;
using ui::TDBNavPlus;

namespace {

// The names match the calendar, and that matters: the weekday label is checked against the name
// for a Tuesday. Friday belongs to the week before the other two.
const QDate kMonday(2026, 11, 2);
const QDate kTuesday(2026, 11, 3);
const QDate kFriday(2026, 10, 30);

// Times are stored as fractions of a day: at(8, 7) is 487 / 1440, about 0.338. Midnight is 0.0,
// the same value addDay gives to an unused break.
double at(int h, int m) {
    return (h * 60 + m) / 1440.0;
}

// Answers the three-way save question and the deletion warning as a test says, and records
// every prompt.
class ScriptedPrompts : public ui::PromptHandler {
public:
    // Installs itself for its own lifetime and puts the previous handler back afterwards. Tests
    // declare it before the window, so it is destroyed after the window and a prompt raised while
    // the window goes away still lands here.
    ScriptedPrompts() { m_previous = ui::setPromptHandler(this); }
    ~ScriptedPrompts() override { ui::setPromptHandler(m_previous); }

    void information(QWidget*, const QString&, const QString& text) override { infos << text; }
    void error(QWidget*, const QString& caption, const QString& text) override {
        errors << caption + ": " + text;
    }
    // Plain yes/no questions go into the same list as the save questions but are answered no,
    // whatever the test has set in save.
    bool question(QWidget*, const QString& caption, const QString& text) override {
        questions << caption + ": " + text;
        return false;
    }
    ui::PromptAnswer questionWithCancel(QWidget*, const QString& caption, const QString& text) override {
        questions << caption + ": " + text;
        return save;
    }
    bool warningOkCancel(QWidget*, const QString& caption, const QString& text) override {
        warnings << caption + ": " + text;
        return deleteOk;
    }

    // Cancel and a refused deletion are the defaults, so a test that forgets to script an answer
    // changes no data through these two prompts. Tests may switch the answer halfway, since it is
    // read when the prompt appears.
    ui::PromptAnswer save = ui::PromptAnswer::Cancel;
    bool deleteOk = false;
    // All but infos hold "caption: text", which lets a test compare the whole prompt with one
    // string.
    QStringList infos, errors, questions, warnings;

private:
    ui::PromptHandler* m_previous = nullptr;
};

}  // namespace

class TFormPunchTest : public QObject {
    Q_OBJECT
private:
    // Declared before m_md on purpose: members are destroyed in reverse order, so the master data
    // and its database go before the demo folder they work in.
    testing::DemoFolder m_demo;
    std::unique_ptr<core::TMasterData> m_md;

    db::Database& db() { return m_md->database(); }

    // Adds one record with only the named fields set; the others keep what a new record starts
    // with. The database calls return a value that tests false on success, hence the negations
    // here and throughout. A failing QVERIFY leaves this helper only, but still marks the running
    // test as failed.
    void append(const char* table, std::initializer_list<std::pair<const char*, db::Value>> fields) {
        db::Table t(db(), table);
        QVERIFY(!t.open());
        QVERIFY(!t.append());
        for (const auto& [name, value] : fields)
            QVERIFY2(!t.setValue(QString::fromLatin1(name), value), name);
        QVERIFY(!t.post());
    }

    // Adds a day without breaks. Hrs_adj is left out, and that blank together with missing = 0 is
    // what the window shows as "Original"; missing = 1 gives "Erreur". The stored hours are 7.75
    // whatever the times are, so a day of 8:00 to 16:00 also carries 7.75 until a save
    // recalculates it.
    void addDay(int branch, QDate date, int employee, double start, double end, int missing) {
        append("punch.DB", {{"Num_succ", branch},
                            {"Date_trav", date},
                            {"Succ_rsp", branch},
                            {"Num_emp", employee},
                            {"Num_dep", 10},
                            {"Modele", "TEST"},
                            {"Deb_arrond", "Q"},
                            {"Fin_arrond", "Q"},
                            {"Deb_jour", start},
                            {"Out1", 0.0},
                            {"In1", 0.0},
                            {"Fin_jour", end},
                            {"Pcn_manque", missing},
                            {"Hrs_trav", 7.75}});
    }

    // Reads through a table object of its own, so it sees what has been posted and not the edits
    // still pending in a window. Without a condition it returns the whole table.
    QList<db::Row> rows(const char* table, const Condition& where = {}) {
        db::Table t(db(), table);
        QList<db::Row> out;
        // The chain stops at the first call that reports an error, and the result is then an empty
        // list, the same as when nothing matches.
        if (t.open() || t.setFilter(where) || t.fetchAll(&out))
            return {};
        return out;
    }

    // Turns a table into text, one line per row with commas between the values. Comparing the
    // dumps from before and after an action covers every column at once, including those a test
    // does not think of.
    static QString dump(const QList<db::Row>& rows) {
        QStringList lines;
        for (const db::Row& r : rows) {
            QStringList v;
            for (const db::Value& x : r.values)
                v << x.debugText();
            lines << v.join(',');
        }
        return lines.join('\n');
    }

    // The window has to be shown and active, since the tests use keyboard focus and focus changes.
    // Each call loads the tables anew, so the window starts on what init, or the test itself, has
    // stored.
    std::unique_ptr<punch::TFormPunch> makeWindow() {
        auto w = std::make_unique<punch::TFormPunch>(*m_md, nullptr);
        w->resize(1250, 700);
        w->show();
        QApplication::setActiveWindow(w.get());
        return w;
    }

    // Types a time into a field as a clerk would and leaves it.
    static void typeTime(ui::TDBEdit* field, const QString& text) {
        // Focus comes first because the field may react to being entered; selecting all then makes
        // the typed digits replace the old time instead of being inserted into it.
        field->setFocus();
        field->selectAll();
        // Only the digits are typed, "08:03" becoming 0803. The text is copied first because
        // remove() changes the string it is called on.
        QTest::keyClicks(field, QString(text).remove(':'));
        // Commits explicitly, so the new time reaches the record, and the calculated labels can be
        // read, without moving the focus to another field.
        QVERIFY(field->commit());
    }

private slots:
    void initTestCase() {
        // Hours are shown with the workstation's separator: a French one here, on any machine.
        db::setWorkstationDecimalSeparator(QLatin1Char(','));
        // The order is fixed: the folder must exist before its aliases are used, and the master
        // data must be open before append can reach the tables.
        QVERIFY(m_demo.make());
        m_md = std::make_unique<core::TMasterData>(m_demo.aliases);
        QVERIFY(m_md->tablesOpen());
        // The worked example of the start rules: mode "Q", tolerance 5, penalty 15, no
        // personalised tolerance; the end rounds to the quarter.
        for (int branch : {1, 2})
            append("Model.DB", {{"Num_succ", branch},
                                {"Model", "TEST"},
                                {"Deb_arrond", "Q"},
                                {"Fin_arrond", "Q"},
                                {"Thresh_deb", 5},
                                {"Au_deb", 15},
                                {"Thresh_tot", 0},
                                {"Thresh_fin", 3},
                                {"Thresh_fin2", 5},
                                {"Min_pause", 15},
                                {"M3", 30},
                                {"M6", 45},
                                {"Din30", 30},
                                {"Din60", 60},
                                {"Thresh_dnr", 5},
                                {"CCal_ret_ent", true}});
        // Both employees get a card in both branches, so either one can be chosen on a day of
        // branch 1 or 2. The card number is the employee number plus 5000, which lets a test
        // recognise 5901 as the card of 901.
        for (int branch : {1, 2})
            for (int emp : {900, 901})
                append("Card.DB", {{"Num_succ", branch},
                                   {"Num_emp", emp},
                                   {"Num_car", emp + 5000},
                                   {"Succ_rsp", branch},
                                   {"Model", "TEST"},
                                   {"Num_dep", 10},
                                   {"Prenom", "Marie"},
                                   {"Nom", emp == 900 ? "Tremblay" : "Gagnon"}});
    }

    // Every test starts from the same three days; the last one (branch 2, Tuesday, employee 900,
    // 8:07 to 16:00) has a tardiness and a department-hours record.
    void init() {
        // Only these three tables are reset. Models, cards, closed dates and the journal keep
        // their contents, so a test that closes a date has to reopen it before it ends.
        for (const char* table : {"punch.DB", "Retard.DB", "Hrsdept.DB"}) {
            db::Table t(db(), table);
            QVERIFY(!t.open());
            QVERIFY(!t.emptyTable());
        }
        // With branch and date leading the order, the days stand as Friday, Monday, Tuesday, and
        // the window opens on the third. Employee 900 has days in both branches, which the search
        // test needs.
        addDay(1, kFriday, 900, at(8, 0), at(16, 0), 0);
        addDay(2, kMonday, 901, at(8, 0), at(16, 0), 1);
        addDay(2, kTuesday, 900, at(8, 7), at(16, 0), 0);
        append("Retard.DB", {{"Num_succ", 2},
                             {"Num_emp", 900},
                             {"Date_ret", kTuesday},
                             {"Ent_retard", 7},
                             {"Num_dep", 10},
                             {"Succ_rsp", 2}});
        // The department hours equal the calculated 8:15 to 16:00, 7 h 45 or 7.75.
        append(
            "Hrsdept.DB",
            {{"Num_succ", 2}, {"Date_per", kTuesday}, {"Num_dept", 10}, {"Num_emp", 900}, {"Num_hrs", 7.75}});
    }

    void opensOnTheLastDayWithItsComputedValues() {
        auto w = makeWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("Punch"));
        QCOMPARE(w->statusPanel(0), QStringLiteral("Punch"));
        // Panel 1 is the position of the current day and panel 2 the number of days in the set,
        // here day 3 of 3.
        QCOMPARE(w->statusPanel(1), QStringLiteral("3"));
        QCOMPARE(w->statusPanel(2), QStringLiteral("3"));
        QCOMPARE(w->statusPanel(3), QStringLiteral("Original"));
        QCOMPARE(w->timeField(0)->text(), QStringLiteral("08:07"));
        QCOMPARE(w->roundedStartLabel()->text(), QStringLiteral("08:15"));
        QCOMPARE(w->roundedEndLabel()->text(), QStringLiteral("16:00"));
        QCOMPARE(w->workedHoursLabel()->text(), QStringLiteral("7,75"));
        QCOMPARE(w->premiumHoursLabel()->text(), QStringLiteral(",00"));
        QCOMPARE(w->weekdayLabel()->text(), m_md->WeekdayNames.value(2));
        // The stored tardiness record says 7 minutes, yet 0 is expected: the label shows the
        // calculated lateness, not the Retard.DB value.
        QCOMPARE(w->entryLatenessLabel()->text(), QStringLiteral("0"));
        // Green goes with an untouched day; the same label turns light yellow once the day has
        // been saved as modified.
        QCOMPARE(w->workedHoursLabel()->palette().color(QPalette::WindowText), QColor(0x00, 0x80, 0x00));
        QCOMPARE(w->secondNavigator()->button(TDBNavPlus::Refresh)->text(), QStringLiteral("Actualiser"));
        QCOMPARE(w->searchBox(1)->text(), QStringLiteral("Succ"));
        QCOMPARE(w->searchBox(2)->text(), QStringLiteral("Num Emp"));
        QVERIFY(!w->searchButton()->isEnabled());
    }

    // The worked example: 8:07 rounds to 8:15, 8:03 stays; the hours follow before any save.
    void changingTheStartRecalculatesBeforeSaving() {
        auto w = makeWindow();
        typeTime(w->timeField(0), "08:03");
        QCOMPARE(w->roundedStartLabel()->text(), QStringLiteral("08:03"));
        // From 8:03 to 16:00 is 7 h 57, and 57 / 60 gives 7.95. With the earlier rounded start of
        // 8:15 it was 7.75.
        QCOMPARE(w->workedHoursLabel()->text(), QStringLiteral("7,95"));
        QVERIFY(w->editor().modified());
        // The new hours are on screen while the table still holds 8:07, which shows that the
        // calculation works on the pending record.
        const QList<db::Row> stored = rows("punch.DB", Condition::eq("Date_trav", kTuesday));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().values[21].toDouble(), at(8, 7));  // Deb_jour as it was
    }

    void latenessAboveZeroIsRed() {
        auto w = makeWindow();
        // A break of 20 minutes with 15 paid leaves 5 unpaid minutes: a break lateness of 5.
        typeTime(w->timeField(1), "10:00");
        // Fields 1 and 2 are the out and return times of the first break, field 0 is the start of
        // the day and field 11 its end.
        typeTime(w->timeField(2), "10:20");
        QCOMPARE(w->breakLatenessLabel(0)->text(), QStringLiteral("5"));
        QCOMPARE(w->breakLatenessLabel(0)->palette().color(QPalette::WindowText), QColor(Qt::red));
        QCOMPARE(w->breakLatenessLabel(1)->palette().color(QPalette::WindowText), QColor(Qt::black));
        // The 15 paid minutes are taken off the return, 10:20 becoming 10:05, so only 5 minutes
        // count as absence. The day is then 7 h 45 less 5 minutes, 7 h 40, shown as 7,67.
        QCOMPARE(w->adjustedReturnLabel(0)->text(), QStringLiteral("10:05"));
        QCOMPARE(w->workedHoursLabel()->text(), QStringLiteral("7,67"));
    }

    // Two starting states must end the same way: an untouched day, and one flagged with a missing
    // punch. The tables are refilled between the two rows.
    void savingADayMakesItModified_data() {
        QTest::addColumn<bool>("missingPunch");
        QTest::newRow("Original") << false;
        QTest::newRow("Erreur (Pcn_manque 1)") << true;
    }
    void savingADayMakesItModified() {
        QFETCH(bool, missingPunch);
        ScriptedPrompts prompts;
        prompts.save = ui::PromptAnswer::Yes;
        auto w = makeWindow();
        if (missingPunch) {
            // The flagged day is Monday's, one step before the Tuesday on which the window opens.
            QVERIFY(!w->editor().prior());
            QCOMPARE(w->statusPanel(3), QStringLiteral("Erreur"));
        } else {
            QCOMPARE(w->statusPanel(3), QStringLiteral("Original"));
        }
        typeTime(w->timeField(11), "16:30");
        w->navigator()->clickButton(TDBNavPlus::Post);
        // The whole list is compared, so this also checks that the save asks exactly once.
        QCOMPARE(prompts.questions,
                 QStringList{"Enregistrer les modifications: Enregistrer les modifications avant de "
                             "continuer ?"});
        QVERIFY(prompts.errors.isEmpty());
        QCOMPARE(w->statusPanel(3), QStringLiteral("Modifié"));
        QVERIFY(!w->editor().modified());
        const QDate date = missingPunch ? kMonday : kTuesday;
        const QList<db::Row> stored = rows("punch.DB", Condition::eq("Date_trav", date));
        QCOMPARE(stored.first().values[19].toInt(), 1);                             // Hrs_adj
        QCOMPARE(stored.first().values[32].toDouble(), at(16, 30));                 // Fin_jour
        // Tuesday runs from the rounded 8:15 to 16:30, 8.25 hours; Monday from 8:00 to 16:30, 8.5.
        // Neither is the 7.75 put in by init, so the save must have written recalculated hours.
        QCOMPARE(stored.first().values[33].toDouble(), missingPunch ? 8.5 : 8.25);  // Hrs_trav
        QCOMPARE(w->workedHoursLabel()->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0x80));
    }

    void aDayWithoutLatenessLosesItsTardinessRecordOnSave() {
        ScriptedPrompts prompts;
        prompts.save = ui::PromptAnswer::Yes;
        auto w = makeWindow();
        typeTime(w->timeField(0), "08:00");
        QVERIFY(!w->editor().post());
        QVERIFY(prompts.errors.isEmpty());
        // The 7-minute record from init has to be removed by the save, not merely set to zero.
        QVERIFY(rows("Retard.DB").isEmpty());
        const QList<db::Row> hours = rows("Hrsdept.DB");
        // One row means the old department hours were replaced and not added to. From 8:00 to
        // 16:00 gives 8.0 instead of 7.75.
        QCOMPARE(hours.size(), 1);
        QCOMPARE(hours.first().values[5].toDouble(), 8.0);
    }

    void searchWithOnlyTheEmployeeNumberShowsEveryBranchAndDate() {
        auto w = makeWindow();
        punch::PunchSearchBox* box = w->searchBox(2);
        // An idle box displays its own caption as text. A click must clear it, or the typed number
        // would be appended to "Num Emp".
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(box->text().isEmpty());
        QTest::keyClicks(box, "900");
        QVERIFY(w->searchButton()->isEnabled());
        w->searchBox(0)->setFocus();  // leaving the box keeps the typed criterion
        QCOMPARE(box->criterion(), QStringLiteral("900"));
        // The untouched box still shows a caption, but its criterion is empty. The search must go
        // by criterion() and not by text(), or captions would be taken as conditions.
        QCOMPARE(w->searchBox(0)->criterion(), QString());
        QTest::mouseClick(w->searchButton(), Qt::LeftButton);
        // The search lands on the first match. Of the three days, 900 has Friday in branch 1 and
        // Tuesday in branch 2, and 901's Monday drops out.
        QCOMPARE(w->statusPanel(1), QStringLiteral("1"));
        QCOMPARE(w->statusPanel(2), QStringLiteral("2"));
        QVERIFY(!w->searchButton()->isEnabled());
        QList<db::Row> found;
        QVERIFY(!w->TblPunch().fetchAll(&found));
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0].values[0].toInt(), 1);
        QCOMPARE(found[1].values[0].toInt(), 2);
        for (const db::Row& r : found)
            QCOMPARE(r.values[3].toInt(), 900);
    }

    void anUnreadableSearchTextNamesTheBox() {
        ScriptedPrompts prompts;
        auto w = makeWindow();
        QTest::mouseClick(w->searchBox(1), Qt::LeftButton);
        QTest::keyClicks(w->searchBox(1), "un");
        w->searchBox(2)->setFocus();
        QTest::mouseClick(w->searchButton(), Qt::LeftButton);
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY2(prompts.errors.first().contains("succursale"), qPrintable(prompts.errors.first()));
        // The set still counts three days, so a failed search leaves the current selection in
        // place.
        QCOMPARE(w->statusPanel(2), QStringLiteral("3"));
    }

    void cancelWhileClosingKeepsTheWindowAndTheChanges() {
        ScriptedPrompts prompts;
        prompts.save = ui::PromptAnswer::Cancel;
        auto w = makeWindow();
        typeTime(w->timeField(0), "08:03");
        // close() returns false when the window declines the close event, which is how Cancel
        // shows up here.
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QCOMPARE(prompts.questions.size(), 1);
        QVERIFY(w->editor().modified());
        QCOMPARE(w->timeField(0)->text(), QStringLiteral("08:03"));
        QCOMPARE(w->roundedStartLabel()->text(), QStringLiteral("08:03"));
        // Answering No drops the pending change and lets the window close. The question count was
        // checked earlier because this second close may ask again.
        prompts.save = ui::PromptAnswer::No;
        QVERIFY(w->close());
    }

    void cancelToTheSaveQuestionKeepsTheDayWhenMoving() {
        ScriptedPrompts prompts;
        // The scripted answer is left at its default, Cancel.
        auto w = makeWindow();
        typeTime(w->timeField(0), "08:03");
        w->navigator()->clickButton(TDBNavPlus::First);
        QCOMPARE(w->statusPanel(1), QStringLiteral("3"));
        QCOMPARE(w->timeField(0)->text(), QStringLiteral("08:03"));
        // The second navigator must ask just as the first does. Still being in Edit, and not
        // Insert, shows that the cancelled insert never began; two questions are one for each
        // click.
        w->secondNavigator()->clickButton(TDBNavPlus::Insert);
        QCOMPARE(w->TblPunch().state(), db::Table::State::Edit);
        QCOMPARE(prompts.questions.size(), 2);
    }

    // A change of employee that is then discarded must not cost the old employee's records.
    void noAfterChangingTheEmployeeLeavesEveryTableAsItWas() {
        ScriptedPrompts prompts;
        prompts.save = ui::PromptAnswer::No;
        const QString punchBefore = dump(rows("punch.DB"));
        const QString retardBefore = dump(rows("Retard.DB"));
        const QString hoursBefore = dump(rows("Hrsdept.DB"));
        auto w = makeWindow();
        // Looks the entry up by its key, as the order of the list is not something to rely on. The
        // result is -1 when 901 is absent, and that is checked before choosing.
        const int index = [&] {
            for (int i = 0; i < w->employeeBox()->entries().size(); ++i)
                if (w->employeeBox()->entries()[i].key.toInt() == 901)
                    return i;
            return -1;
        }();
        QVERIFY(index >= 0);
        w->employeeBox()->choose(index);
        QCOMPARE(w->TblPunch().value("Num_emp").toInt(), 901);
        // Choosing the employee also brings in the card number, 901 + 5000. Both values are
        // pending only, and the next two checks make sure the related tables have not been touched
        // yet.
        QCOMPARE(w->TblPunch().value("Num_car").toInt(), 5901);
        QCOMPARE(dump(rows("Retard.DB")), retardBefore);
        QCOMPARE(dump(rows("Hrsdept.DB")), hoursBefore);
        // Moving away raises the save question, and No must leave all three tables exactly as they
        // were dumped.
        w->navigator()->clickButton(TDBNavPlus::Prior);
        QCOMPARE(prompts.questions.size(), 1);
        QCOMPARE(dump(rows("punch.DB")), punchBefore);
        QCOMPARE(dump(rows("Retard.DB")), retardBefore);
        QCOMPARE(dump(rows("Hrsdept.DB")), hoursBefore);
    }

    void savingAnEmployeeChangeReplacesTheOldKeysRecords() {
        ScriptedPrompts prompts;
        prompts.save = ui::PromptAnswer::Yes;
        auto w = makeWindow();
        // Sets the field on the record directly instead of going through the employee list, so the
        // clean-up of the old key has to come from the save itself.
        QVERIFY(!w->TblPunch().edit());
        QVERIFY(!w->TblPunch().setValue("Num_emp", 901));
        QVERIFY(!w->editor().post());
        QVERIFY(prompts.errors.isEmpty());
        QVERIFY(rows("Retard.DB").isEmpty());  // the old key's record went, the new day is on time
        const QList<db::Row> hours = rows("Hrsdept.DB");
        QCOMPARE(hours.size(), 1);
        QCOMPARE(hours.first().values[3].toInt(), 901);
        // Employee 901 now has Monday's own day and the Tuesday taken over from 900.
        QCOMPARE(rows("punch.DB", Condition::eq("Num_emp", 901)).size(), 2);
    }

    // A save that the engine refuses says why and keeps the changes, and nothing of it is written.
    void aRefusedSaveShowsTheReasonAndKeepsTheChanges() {
        ScriptedPrompts prompts;
        prompts.save = ui::PromptAnswer::Yes;
        const QString punchBefore = dump(rows("punch.DB"));
        const QString retardBefore = dump(rows("Retard.DB"));
        const QString hoursBefore = dump(rows("Hrsdept.DB"));
        auto w = makeWindow();
        // Monday's day of employee 901 already has this key.
        QVERIFY(!w->TblPunch().edit());
        QVERIFY(!w->TblPunch().setValue("Num_emp", 901));
        QVERIFY(!w->TblPunch().setValue("Date_trav", kMonday));
        w->navigator()->clickButton(TDBNavPlus::Post);
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY2(prompts.errors.first().contains("Violation de clé"), qPrintable(prompts.errors.first()));
        QVERIFY(w->editor().modified());
        QCOMPARE(w->TblPunch().value("Date_trav").toDate(), kMonday);
        QCOMPARE(w->TblPunch().value("Num_emp").toInt(), 901);
        // The mark for a modified day, which a successful save sets to 1, must not be left behind
        // on the pending record when the save is refused.
        QVERIFY(w->TblPunch().value("Hrs_adj").isBlank());
        // The related tables are compared too, since a save also rewrites tardiness and department
        // hours; a refusal must leave no part of that behind.
        QCOMPARE(dump(rows("punch.DB")), punchBefore);
        QCOMPARE(dump(rows("Retard.DB")), retardBefore);
        QCOMPARE(dump(rows("Hrsdept.DB")), hoursBefore);
        // Putting the date back lets the same save through.
        QVERIFY(!w->TblPunch().setValue("Date_trav", kTuesday));
        QVERIFY(!w->editor().post());
        QVERIFY(!w->editor().modified());
        QCOMPARE(rows("punch.DB", Condition::eq("Num_emp", 901)).size(), 2);
    }

    void deletingAsksAndTakesTheDayWithItsRecords() {
        ScriptedPrompts prompts;
        auto w = makeWindow();
        w->navigator()->clickButton(TDBNavPlus::Delete);
        QCOMPARE(prompts.warnings, QStringList{"Supprimer: Si vous continuer, des données seront purger"});
        // The first click is answered with Cancel, so the warning alone removes nothing. The
        // second click, now accepted, takes the day together with its two related records.
        QCOMPARE(rows("punch.DB").size(), 3);
        prompts.deleteOk = true;
        w->navigator()->clickButton(TDBNavPlus::Delete);
        QCOMPARE(rows("punch.DB").size(), 2);
        QVERIFY(rows("Retard.DB").isEmpty());
        QVERIFY(rows("Hrsdept.DB").isEmpty());
        QCOMPARE(w->statusPanel(2), QStringLiteral("2"));
        QVERIFY(prompts.errors.isEmpty());
    }

    void insertGivesANewDayEmptyBreaksAndAsksBeforeLeavingIt() {
        ScriptedPrompts prompts;
        prompts.save = ui::PromptAnswer::No;
        auto w = makeWindow();
        w->navigator()->clickButton(TDBNavPlus::Insert);
        QCOMPARE(w->TblPunch().state(), db::Table::State::Insert);
        // Fields 1 and 10 are the two ends of the break fields, which run between the start of the
        // day and its end in field 11.
        QCOMPARE(w->timeField(1)->text(), QStringLiteral("00:00"));
        QCOMPARE(w->timeField(10)->text(), QStringLiteral("00:00"));
        // No discards the new day: the table keeps its three rows and the window goes on to the
        // last stored day, recognised by its 08:07.
        w->navigator()->clickButton(TDBNavPlus::Last);
        QCOMPARE(prompts.questions.size(), 1);
        QCOMPARE(rows("punch.DB").size(), 3);
        QCOMPARE(w->timeField(0)->text(), QStringLiteral("08:07"));
    }

    void whyTellsTheRuleAndTheValuesBehindTheHours() {
        auto w = makeWindow();
        w->explain(punch::PunchWhy::WorkedHours);
        const QString hours = w->whyPanel()->toPlainText();
        // The explanation writes 7.75 with a point, although the label beside it uses the
        // workstation's comma.
        QVERIFY2(hours.startsWith("Hres travaillées : 7.75"), qPrintable(hours));
        QVERIFY2(hours.contains("De 08:15 à 16:00 : 7:45"), qPrintable(hours));
        // 8:07 is past the 5-minute tolerance and before the quarter, so rule 2 moves the start to
        // 8:15. 8:03 is within the tolerance, which makes it rule 1 further down, and the start
        // stays as typed.
        QVERIFY2(hours.contains("mode « Q », règle 2"), qPrintable(hours));
        w->explain(punch::PunchWhy::RoundedStart);
        const QString start = w->whyPanel()->toPlainText();
        QVERIFY2(start.contains("Règle : mode « Q », règle 2 : après Thresh_deb, avant q"),
                 qPrintable(start));
        QVERIFY2(start.contains("Tolérance début journée (Thresh_deb) : 5 min"), qPrintable(start));
        QVERIFY2(start.contains("Deb jour (Deb_jour) : 08:07"), qPrintable(start));
        // The open explanation follows the day as it is corrected.
        typeTime(w->timeField(0), "08:03");
        QVERIFY2(w->whyPanel()->toPlainText().contains("mode « Q », règle 1"),
                 qPrintable(w->whyPanel()->toPlainText()));
    }

    void f2ExplainsTheValueOfTheFieldBeingTyped() {
        auto w = makeWindow();
        w->timeField(2)->setFocus();
        // F2 explains the value calculated from the field, not the typed one: a return time leads
        // to the adjusted return of its break, the start time to the rounded start.
        QTest::keyClick(w->timeField(2), Qt::Key_F2);
        QVERIFY2(w->whyPanel()->toPlainText().startsWith("Retour compté 1 : 00:00"),
                 qPrintable(w->whyPanel()->toPlainText()));
        w->timeField(0)->setFocus();
        QTest::keyClick(w->timeField(0), Qt::Key_F2);
        QVERIFY2(w->whyPanel()->toPlainText().startsWith("Début arrondi : 08:15"),
                 qPrintable(w->whyPanel()->toPlainText()));
    }

    void enterAndArrowsMoveBetweenTheFields() {
        auto w = makeWindow();
        // focusWidget() reports a widget only while its window is active, so the window is
        // activated again just before the focus checks.
        QApplication::setActiveWindow(w.get());
        w->timeField(0)->setFocus();
        QTest::keyClick(w->timeField(0), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->timeField(1));
        QTest::keyClick(w->timeField(1), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), w->timeField(2));
        QTest::keyClick(w->timeField(2), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), w->timeField(1));
    }

    // The last day's date closed: the window shows the day, says who closed it, and takes no
    // typing; reopened, the day is open to changes again.
    void aDayOfAClosedDateIsShownReadOnly() {
        const QList<db::Row> days = rows("punch.DB");
        QVERIFY(!days.isEmpty());
        // Takes branch and date from the last stored row, the day on which the window opens.
        const int branch = int(days.last().values[0].toInt());
        const QDate date = days.last().values[1].toDate();
        tables::Journal journal(db());
        journal.setAuthor({QStringLiteral("marie"), QStringLiteral("poste"), QStringLiteral("essai")});
        tables::PeriodClosing closing(db(), journal);
        int done = 0;
        // The same date as first and last closes one day, and done receives the number of dates
        // changed. Reopening puts a reason where this call passes an empty value.
        QVERIFY(!closing.close(branch, date, date, {}, &done));
        QCOMPARE(done, 1);
        {
            // The block destroys the first window before the date is reopened; the state is then
            // checked in a new window that loads the day afresh.
            auto w = makeWindow();
            QVERIFY2(w->statusPanel(3).startsWith(QStringLiteral("Période clôturée le ")),
                     qPrintable(w->statusPanel(3)));
            QVERIFY(w->statusPanel(3).endsWith(QStringLiteral(" par marie")));
            QVERIFY(w->timeField(0)->isReadOnly());
            QVERIFY(w->dateField()->isReadOnly());
        }
        // The closed state would outlast init, so reopening is needed for the next test to start
        // with no closed date. Its reason also stays in the journal, where that test looks for it.
        QVERIFY(!closing.reopen(branch, date, date, QStringLiteral("essai terminé"), &done));
        QCOMPARE(done, 1);
        auto w = makeWindow();
        QVERIFY(!w->timeField(0)->isReadOnly());
        // A batch is no change of the day: the day's history stays empty.
        QTest::mouseClick(w->historyButton(), Qt::LeftButton);
        QVERIFY2(w->whyPanel()->toPlainText().startsWith(QStringLiteral("Historique")),
                 qPrintable(w->whyPanel()->toPlainText()));
        QVERIFY(!w->statusPanel(3).startsWith(QStringLiteral("Période")));
    }

    // "Clôturer la période" on the selection: closes its dates, and reopens them only with a
    // reason.
    void theClosingWindowClosesAndReopensWithAReason() {
        const QList<db::Row> days = rows("punch.DB");
        QVERIFY(!days.isEmpty());
        m_md->selection.branch = int(days.last().values[0].toInt());
        m_md->selection.firstDate = days.last().values[1].toDate();
        // Covers Tuesday and Wednesday. No day was punched on the Wednesday, yet both count as
        // closed, because closing goes by date and not by punch records.
        m_md->selection.lastDate = m_md->selection.firstDate.addDays(1);
        punch::TFormCloture w(*m_md);
        QCOMPARE(w.stateLabel()->text(), QStringLiteral("aucune date clôturée"));
        QTest::mouseClick(w.closeButton(), Qt::LeftButton);
        QCOMPARE(w.resultLabel()->text(), QStringLiteral("2 dates clôturées."));
        QCOMPARE(w.stateLabel()->text(), QStringLiteral("2 dates sur 2 sont clôturées"));
        QTest::mouseClick(w.reopenButton(), Qt::LeftButton);
        // Without a reason the window only asks for one, and the state label confirms that both
        // dates are still closed.
        QVERIFY2(w.resultLabel()->text().contains(QStringLiteral("motif")),
                 qPrintable(w.resultLabel()->text()));
        QCOMPARE(w.stateLabel()->text(), QStringLiteral("2 dates sur 2 sont clôturées"));
        w.reasonEdit()->setText(QStringLiteral("erreur de période"));
        QTest::mouseClick(w.reopenButton(), Qt::LeftButton);
        QCOMPARE(w.resultLabel()->text(), QStringLiteral("2 dates rouvertes."));
        QCOMPARE(w.stateLabel()->text(), QStringLiteral("aucune date clôturée"));

        // The journal window finds the reopenings of these dates (the one above and this one),
        // filtered on the operation and the dates, in the order they were made.
        punch::TFormJournal journal(*m_md);
        journal.fromEdit()->setDate(m_md->selection.firstDate);
        journal.toEdit()->setDate(m_md->selection.lastDate);
        journal.operationBox()->setCurrentIndex(
            journal.operationBox()->findData(QStringLiteral("Réouverture")));
        journal.BtnShowClick();
        // One entry per reopening, not per date: the previous test reopened one date and this one
        // reopened two, which makes two lines. The count therefore depends on the previous test
        // having run first.
        QCOMPARE(journal.countLabel()->text(), QStringLiteral("2 modifications"));
        QCOMPARE(journal.grid()->item(0, 12)->text(), QStringLiteral("essai terminé"));
        QCOMPARE(journal.grid()->item(1, 12)->text(), QStringLiteral("erreur de période"));
        journal.operationBox()->setCurrentIndex(0);
        // An employee filter that is not a number must be reported with the text as typed, instead
        // of being ignored.
        journal.employeeEdit()->setText(QStringLiteral("x"));
        journal.BtnShowClick();
        QVERIFY(journal.countLabel()->text().contains(QStringLiteral("« x »")));
        journal.employeeEdit()->clear();
        journal.BtnShowClick();
        // Only a lower bound, since without the filter on reopenings other operations may be
        // listed as well.
        QVERIFY(journal.grid()->rowCount() >= 2);
    }
};

// Supplies a main() that creates the application object and runs the slots. The .moc include after
// it is needed because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TFormPunchTest)
#include "tformpunch_test.moc"
