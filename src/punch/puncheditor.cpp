/*
 * Edits one punch day at a time: a cursor holds the record, m_day a plain copy of it, and an
 * engine works out lateness and hours for the view. A change in the cursor arrives through
 * TblPunchFieldChanged(), which refreshes m_day, reruns the calculations concerned and publishes
 * the view. m_key remembers the key under which the day is stored, so that saving or deleting
 * finds its old dependent records after the key fields were retyped. Moving, searching and closing
 * first go through resolvePending(), which settles unsaved changes. Saving and deleting each run
 * in one transaction with their journal entry.
 */
#include "puncheditor.h"

#include <algorithm>
#include <cmath>

#include "db/database.h"
#include "db/decimalrounding.h"
#include "db/readscope.h"
#include "punchdaychanges.h"

namespace chronodex::punch {

using db::Condition;
using db::DbError;

namespace {

// Looks at the first letter, whatever its case, so "n" and "N" both match 'N'; an empty mode
// matches nothing.
bool isMode(const QString& mode, QChar letter) {
    return mode.size() >= 1 && mode.front().toUpper() == letter;
}

QString clockText(double days) {
    return db::DateFormat::formatTimeShort(days);
}

}  // namespace

PunchEditor::PunchEditor(db::Database& db, db::DateFormat dateFormat, QStringList weekdayNames,
                         QObject* parent)
    : QObject(parent),
      m_db(db),
      m_dateFormat(dateFormat),
      m_weekdayNames(std::move(weekdayNames)),
      m_punch(std::make_unique<db::Table>(db, QStringLiteral("punch.DB"))),
      m_modelTable(std::make_unique<db::Table>(db, QStringLiteral("Model.DB"))),
      m_cardTable(std::make_unique<db::Table>(db, QStringLiteral("Card.DB"))),
      m_retard(std::make_unique<db::Table>(db, QStringLiteral("Retard.DB"))),
      m_hrsdept(std::make_unique<db::Table>(db, QStringLiteral("Hrsdept.DB"))),
      m_journal(db) {
    // The editor's own writes to the cursor raise this signal too, which is why writeQuietly()
    // exists.
    connect(m_punch.get(), &db::Table::fieldChanged, this, &PunchEditor::TblPunchFieldChanged);
}

PunchEditor::~PunchEditor() = default;

DbError PunchEditor::open() {
    for (db::Table* t :
         {m_punch.get(), m_modelTable.get(), m_cardTable.get(), m_retard.get(), m_hrsdept.get()})
        if (DbError e = t->open())
            return e;
    // The last day is one seek backwards along the primary index, however large the table.
    if (DbError e = m_punch->last())
        return e;
    // Needs the model and card tables open, since it seeks in both; hence the loop over the tables
    // comes first.
    PopulateFields();
    return {};
}

// Asks nothing about unsaved changes; canClose() is the place for that question.
void PunchEditor::close() {
    for (db::Table* t :
         {m_punch.get(), m_modelTable.get(), m_cardTable.get(), m_retard.get(), m_hrsdept.get()})
        t->close();
}

bool PunchEditor::hasDay() const {
    // A day being inserted has no stored record yet but counts as a day to show.
    return m_punch->hasRecord() || m_punch->state() == db::Table::State::Insert;
}

// --- Showing a day -----------------------------------------------------------------------------

void PunchEditor::readDay() {
    m_day = punchDayFromValues(m_punch->currentRow().values);
}

void PunchEditor::lookUpModel() {
    // Searches with the branch in m_day, so readDay() must have run since the branch last changed.
    // The model code comes from the cursor because punchDayFromValues() does not carry it.
    m_model.reset();
    const QString code = m_punch->value(PunchCol::Modele).toText();
    DbError error;
    // A lookup that fails leaves the rules at zero, as a missing model does.
    if (m_modelTable->isOpen() && m_modelTable->findKey({m_day.Num_succ, code}, &error) && !error)
        m_model = modelFromTable(*m_modelTable);
}

void PunchEditor::lookUpCard() {
    m_card.reset();
    DbError error;
    // Finds the card by branch and employee number, where MasterLookup goes by card number. As for
    // the model, a failed lookup counts as no card.
    if (m_cardTable->isOpen() && m_cardTable->findKey({m_day.Num_succ, m_day.Num_emp}, &error) && !error)
        m_card = cardFromTable(*m_cardTable);
}

void PunchEditor::PopulateFields() {
    readDay();
    {
        // The day's model and card, read in one batch.
        db::ReadScope scope(m_punch->database());
        lookUpModel();
        lookUpCard();
    }
    // An empty key marks a day that is not stored yet: DeleteRecords() and history() then have
    // nothing to look for, and refuseClosed() checks the typed date alone.
    if (m_punch->state() == db::Table::State::Insert)
        m_key = {};
    else
        m_key = {m_day.Num_succ, m_day.Num_emp, m_day.Date_trav, m_day.Num_dep};
    // Cleared first, so neither a new day nor a failed read keeps the closing of the day shown
    // before.
    m_closing.reset();
    if (m_key != RememberedKey{})
        report(closingOf(m_key.Num_succ, m_key.Date_trav, &m_closing));
    // Every evaluation starts from the day and its model: the entry lateness too.
    m_engine.setContext(m_day, model() ? &m_model->rules : nullptr, card() ? &m_card->calc : nullptr);
    // Start and end are worked out before the breaks and the hours. UpdatePauseDiner() closes the
    // chain, since it runs on through UpdateHrsTrav() to showResults().
    m_engine.CalculateDebJour();
    m_engine.CalculateFinJour();
    UpdatePauseDiner();
}

void PunchEditor::UpdateDebJour() {
    // Recalculates the start, then the hours that depend on it; the end and the breaks keep their
    // last results.
    m_engine.CalculateDebJour();
    UpdateHrsTrav();
}

void PunchEditor::UpdateFinJour() {
    m_engine.CalculateFinJour();
    UpdateHrsTrav();
}

void PunchEditor::UpdatePauseDiner() {
    m_engine.CalculatePauseDiner();
    UpdateHrsTrav();
}

void PunchEditor::UpdateHrsTrav() {
    // The common end of the partial updates: the hours are totalled and the view is published once
    // per change.
    m_engine.CalculateHrsTrav();
    showResults();
}

void PunchEditor::showResults() {
    const calc::PunchDayWorking& w = m_engine.working();
    const calc::PunchDayResults& r = m_engine.results();
    PunchDayView& v = m_view;
    v.roundedStart = clockText(w.roundedStart);
    v.roundedEnd = clockText(w.roundedEnd);
    const std::array<double, 5> outs = {m_day.Out1, m_day.Out2, m_day.Out3, m_day.Out4, m_day.Out5};
    for (int k = 0; k < 5; ++k) {
        v.departures[k] = clockText(outs[k]);
        v.adjustedReturns[k] = clockText(w.adjustedReturn[k]);
    }
    v.entryLateness = r.entryLateness;
    v.breakLateness = r.breakLateness;
    v.workedHours = hoursText(r.workedHours);
    v.premiumHours = hoursText(r.premiumHours);
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so the remainder puts Sunday at 0 and
    // Monday at 1: the seven names must start with Sunday. A list of another length gives no
    // weekday.
    v.weekday = m_day.Date_trav.isValid() && m_weekdayNames.size() == 7
                    ? m_weekdayNames[m_day.Date_trav.dayOfWeek() % 7]
                    : QString();
    // The order sets the priority. A day with Hrs_adj at 1 and a missing punch shows as Modified,
    // not Error, and an authorisation mode outranks both.
    if (isMode(m_day.Deb_arrond, QLatin1Char('N')))
        v.state = PunchDayState::AuthorisationStart;
    else if (isMode(m_day.Fin_arrond, QLatin1Char('N')))
        v.state = PunchDayState::AuthorisationEnd;
    else if (m_punch->value(PunchCol::Hrs_adj).toInt() > 0)
        v.state = PunchDayState::Modified;
    else if (m_day.Pcn_manque > 0)
        v.state = PunchDayState::Error;
    else
        v.state = PunchDayState::Original;
    v.stateText = stateText(v.state);
    v.cardNumber = m_card ? QString::number(m_card->Num_car) : QString();
    v.firstName = m_card ? m_card->calc.Prenom : QString();
    v.lastName = m_card ? m_card->calc.Nom : QString();
    emit viewChanged();
}

QString PunchEditor::stateText(PunchDayState state) {
    switch (state) {
        // Start and end share one text, so code that must tell them apart needs the state itself.
        case PunchDayState::AuthorisationStart:
        case PunchDayState::AuthorisationEnd:
            return QStringLiteral("Authorisation");
        case PunchDayState::Modified:
            return QStringLiteral("Modifié");
        case PunchDayState::Error:
            return QStringLiteral("Erreur");
        case PunchDayState::Original:
            return QStringLiteral("Original");
    }
    return {};
}

QString PunchEditor::hoursText(double hours) {
    // "##.00": two decimals, and no digit before the point for a value under 1.
    QString text = db::decimalString(hours, 2);
    // 0.5 goes from "0.50" to ".50" and -0.25 from "-0.25" to "-.25". The separator is replaced
    // afterwards because these tests look for a point.
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    // Shown with the workstation's separator, as the reports print the same hours.
    text.replace(QLatin1Char('.'), db::workstationDecimalSeparator());
    return text;
}

// --- Changes -----------------------------------------------------------------------------------

void PunchEditor::report(const DbError& error) {
    // Carries errors out of the methods that return nothing, such as the handler of a field
    // change; no error means no signal.
    if (error)
        emit failed(error.message);
}

void PunchEditor::setModified(bool on) {
    // Listeners hear of real transitions, not of each keystroke in a day already modified.
    if (m_modified == on)
        return;
    m_modified = on;
    emit modifiedChanged(on);
}

DbError PunchEditor::writeQuietly(int field, const db::Value& value) {
    // Restoring the former value, rather than false, lets a quiet write sit inside another quiet
    // stretch. The value still goes into the cursor and is posted with the day; what is skipped is
    // the modified mark and the recalculation.
    const bool wasQuiet = m_quiet;
    m_quiet = true;
    const DbError e = m_punch->setValue(field, value);
    m_quiet = wasQuiet;
    return e;
}

void PunchEditor::TblPunchFieldChanged(int field) {
    if (m_quiet)
        return;
    setModified(true);
    // Must precede the switch: the lookups and calculations below work from m_day, which still
    // holds the values before this change.
    readDay();
    using namespace PunchCol;
    // Fields are grouped by the earliest calculation they feed: start, end, breaks or just the
    // total. Each path ends in showResults(), so a field added to PunchCol is at least shown
    // through the default case.
    switch (field) {
        case Deb_jour:
        case Min_av:
        case CProfil_deb:
        case Deb_arrond:
            UpdateDebJour();
            break;
        case Fin_jour:
        case Min_ap:
        case CProfil_fin:
        case Fin_arrond:
            UpdateFinJour();
            break;
        case Out1:
        case In1:
        case Out2:
        case In2:
        case Out3:
        case In3:
        case Out4:
        case In4:
        case Out5:
        case In5:
        case CDin_30:
        case CDin_paye:
        case CDin_paye2:
            UpdatePauseDiner();
            break;
        case Min_extra:
        case Ret_ent_man:
            UpdateHrsTrav();
            break;
        case Modele:
            UpdateModel();
            break;
        case Num_emp:
            // The old key's records are replaced when the change is saved, never before: a change
            // answered No must leave every table as it was.
            UpdateNumEmp();
            break;
        case Num_succ:
            // Another branch has other models and cards: the day is worked out with its own.
            lookUpModel();
            // The employee number stays the same but is looked up in the new branch, so there may
            // be no card. m_key still names the stored day until the save.
            lookUpCard();
            m_engine.setContext(m_day, model() ? &m_model->rules : nullptr, card() ? &m_card->calc : nullptr);
            m_engine.evaluate();
            showResults();
            break;
        default:
            // The weekday, the missing-punch flag and the state follow every other field.
            m_engine.CalculateHrsTrav();
            showResults();
            break;
    }
}

void PunchEditor::UpdateModel() {
    // Choosing a model copies its defaults over whatever the day had in these fields, including
    // values typed earlier. An unknown code leaves the fields alone.
    lookUpModel();
    if (m_model) {
        using namespace PunchCol;
        // Written quietly because each write would otherwise re-enter TblPunchFieldChanged() and
        // recalculate from a half-copied model.
        report(writeQuietly(Deb_arrond, m_model->Deb_arrond));
        report(writeQuietly(Fin_arrond, m_model->Fin_arrond));
        report(writeQuietly(CProfil_deb, m_model->CHrs_deb_emp));
        report(writeQuietly(CProfil_fin, m_model->CHrs_fin_emp));
        report(writeQuietly(Min_av, m_model->Min_av));
        report(writeQuietly(Min_ap, m_model->Min_ap));
        readDay();
    }
    // Also needed when no model was found: the engine then gets null instead of the rules of the
    // previous model.
    m_engine.setContext(m_day, model() ? &m_model->rules : nullptr, card() ? &m_card->calc : nullptr);
    m_engine.CalculateDebJour();
    m_engine.CalculateFinJour();
    m_engine.CalculatePauseDiner();
    UpdateHrsTrav();
}

void PunchEditor::UpdateNumEmp() {
    lookUpCard();
    using namespace PunchCol;
    // The card's settings replace those of the day; an employee without a card leaves the day's
    // own values in place.
    if (m_card) {
        report(writeQuietly(CDin_30, m_card->CDin_30));
        report(writeQuietly(CDin_paye, m_card->CDin_paye));
        report(writeQuietly(CDin_paye2, m_card->CDin_paye2));
        report(writeQuietly(CExclure, m_card->CExclure));
        report(writeQuietly(Num_car, m_card->Num_car));
    }
    // A positive flag is kept, and a value that is not above 0 is normalised to a plain 0.
    if (m_punch->value(Pcn_manque).toInt() <= 0)
        report(writeQuietly(Pcn_manque, 0));
    // The quiet writes above did not refresh m_day, and the engine is about to be given it.
    readDay();
    m_engine.setContext(m_day, model() ? &m_model->rules : nullptr, card() ? &m_card->calc : nullptr);
    m_engine.CalculateDebJour();
    m_engine.CalculateFinJour();
    m_engine.CalculatePauseDiner();
    UpdateHrsTrav();
}

// --- Saving ------------------------------------------------------------------------------------

DbError PunchEditor::DeleteRecords() {
    if (m_key == RememberedKey{})
        return {};  // a new day has no records yet
    const RememberedKey& k = m_key;
    // Built from the remembered key, not the typed one: when employee 12 is changed to 15, the
    // records to remove are those of 12. The two tables share the branch and employee fields but
    // name date and department differently.
    const Condition branchEmployee = Condition::eq(QStringLiteral("Num_succ"), k.Num_succ) &&
                                     Condition::eq(QStringLiteral("Num_emp"), k.Num_emp);
    if (DbError e =
            m_db.removeWhere(m_hrsdept->def(),
                             branchEmployee && Condition::eq(QStringLiteral("Date_per"), k.Date_trav) &&
                                 Condition::eq(QStringLiteral("Num_dept"), k.Num_dep),
                             nullptr))
        return e;
    return m_db.removeWhere(m_retard->def(),
                            branchEmployee && Condition::eq(QStringLiteral("Date_ret"), k.Date_trav) &&
                                Condition::eq(QStringLiteral("Num_dep"), k.Num_dep),
                            nullptr);
}

DbError PunchEditor::PostRecords() {
    // Removing first keeps a day saved twice under one key from having its tardiness or hours
    // recorded twice. Must run inside the caller's transaction, as a failure further down leaves
    // the removal done.
    if (DbError e = DeleteRecords())
        return e;
    // An empty optional means the day gives no such record, so an old one just disappears.
    if (const std::optional<calc::TardinessRecord> late = m_engine.tardinessRecord())
        if (DbError e = insertRecord(m_db, m_retard->def(), tardinessValues(*late)))
            return e;
    if (const std::optional<calc::DeptHoursRecord> hours = m_engine.deptHoursRecord())
        if (DbError e = insertRecord(m_db, m_hrsdept->def(), deptHoursValues(*hours)))
            return e;
    const calc::PunchDayResults& r = m_engine.results();
    // Without premium time a plain 0 is written, which also replaces an earlier premium.
    if (DbError e = writeQuietly(PunchCol::Hrs_prime, r.premiumTime > 0 ? r.premiumHours : 0.0))
        return e;
    // Both hour fields go into the cursor's buffer, so save() has to post the cursor after this
    // method.
    return writeQuietly(PunchCol::Hrs_trav, r.workedHours);
}

DbError PunchEditor::closingOf(qint32 branch, const QDate& date, std::optional<tables::ClosedDate>* out) {
    // On failure the result is empty, which alone looks like an open date; callers must look at
    // the error too.
    out->reset();
    tables::ClosedDates closed;
    if (DbError e = closed.load(m_db, branch, date, date))
        return e;
    if (const tables::ClosedDate* c = closed.find(date))
        *out = *c;
    return {};
}

DbError PunchEditor::history(QList<tables::JournalEntry>* out) {
    out->clear();
    if (m_key == RememberedKey{})
        return {};
    tables::JournalFilter filter;
    // Both ends of the range are the stored date. The department is not part of the filter, so
    // entries for the same employee and day in other departments are listed as well.
    filter.dateFrom = filter.dateTo = m_key.Date_trav;
    filter.branch = m_key.Num_succ;
    filter.employee = m_key.Num_emp;
    return tables::Journal::read(m_db, filter, out);
}

QString PunchEditor::closedText() const {
    return m_closing ? tables::ClosedDates::closedText(*m_closing, m_dateFormat) : QString();
}

// Neither the day as stored nor the day as typed may lie on a closed date; read inside the
// save's transaction, so that a closing committed meanwhile is seen.
DbError PunchEditor::refuseClosed(const RememberedKey& stored, const calc::PunchDayRecord& day) {
    for (const auto& [branch, date] :
         {std::pair{stored.Num_succ, stored.Date_trav}, {day.Num_succ, day.Date_trav}}) {
        // The stored key of a new day is empty and has no valid date, so it is passed over and the
        // typed day alone is checked.
        if (!date.isValid())
            continue;
        std::optional<tables::ClosedDate> closing;
        if (DbError e = closingOf(branch, date, &closing))
            return e;
        // Testing both keys stops a day from being moved off a closed date as well as onto one.
        // The refusal is returned as an error, so save() and deleteDay() abandon their transaction
        // as for a failed write.
        if (closing)
            return {db::DbError::Code::StoreFailure,
                    tables::ClosedDates::closedText(*closing, m_dateFormat) +
                        QStringLiteral(" : la journée ne peut pas être modifiée.")};
    }
    return {};
}

DbError PunchEditor::save() {
    if (!m_modified)
        return {};
    const bool wasInsert = m_punch->state() == db::Table::State::Insert;
    // Copied before the save writes Hrs_adj and the hours into the buffer, so restorePending() can
    // bring back exactly what was typed.
    const db::Row before = m_punch->currentRow();
    DbError e;
    {
        // The day, the removal of its old records, its new records and its journal entry: all
        // or nothing.
        db::Transaction transaction(m_db);
        e = transaction.beginError();
        if (!e) {
            readDay();
            e = refuseClosed(m_key, m_day);
        }
        // Read again inside the transaction, so the journal compares with what the store holds now
        // rather than with what the cursor loaded earlier. It stays empty for a new day, and
        // fieldChanges() then lists each field that has a value.
        std::optional<db::Row> stored;
        if (!e && !wasInsert)
            e = m_db.backend().fetchByRid(m_punch->def(), before.rid, &stored);
        // Marks the day as corrected by hand: handCorrected() will select it. Written before
        // readDay() and the evaluation, and part of the change the journal records.
        if (!e)
            e = writeQuietly(PunchCol::Hrs_adj, 1);
        if (!e) {
            readDay();
            m_engine.setContext(m_day, model() ? &m_model->rules : nullptr, card() ? &m_card->calc : nullptr);
            // A full evaluation, so the records written next come from the final values and not
            // from the last partial update.
            m_engine.evaluate();
            e = PostRecords();
        }
        // Taken after PostRecords(), so the journal also shows the recalculated hours.
        const QList<db::Value> after = m_punch->currentRow().values;
        if (!e)
            e = m_punch->post();
        if (!e) {
            tables::JournalEntry entry;
            entry.operation = tables::JournalOperation::Edit;
            entry.branch = m_day.Num_succ;
            entry.date = m_day.Date_trav;
            entry.employee = m_day.Num_emp;
            entry.department = m_day.Num_dep;
            entry.responsibleBranch = m_day.Succ_rsp;
            entry.changes = fieldChanges(m_punch->def(), stored ? stored->values : QList<db::Value>(), after);
            e = m_journal.write(entry);
        }
        if (!e)
            e = transaction.commit();
    }
    // Outside the block on purpose: the transaction object is gone by now, so its rollback
    // precedes the repair of the cursor.
    if (e) {
        restorePending(before, wasInsert);
        return e;
    }
    setModified(false);
    // Takes the saved key into m_key; the next save must remove the records written under it, not
    // those of the old key.
    PopulateFields();
    emit saved();
    return {};
}

void PunchEditor::restorePending(const db::Row& row, bool wasInsert) {
    // The transaction has rolled back; the cursor takes the user's changes back into its buffer.
    if (m_punch->state() == db::Table::State::Browse) {
        // Browse here means the post went through before a later step, such as the journal,
        // failed. The cursor needs a new edit or insert buffer; if the post had failed, the old
        // buffer would still be open.
        report(m_punch->refresh());
        report(wasInsert ? m_punch->insert() : m_punch->edit());
    }
    // Rewrites the fields that differ from the user's version, Hrs_adj and the hours among them.
    for (int f = 0; f < row.values.size(); ++f)
        if (m_punch->value(f) != row.values[f])
            report(writeQuietly(f, row.values[f]));
    // Set by hand because quiet writes do not mark the day as modified.
    setModified(true);
    readDay();
    lookUpModel();
    lookUpCard();
    m_engine.setContext(m_day, model() ? &m_model->rules : nullptr, card() ? &m_card->calc : nullptr);
    m_engine.evaluate();
    showResults();
}

void PunchEditor::discard() {
    // The cursor must drop its buffer before PopulateFields() reads the record again.
    m_punch->cancel();
    setModified(false);
    PopulateFields();
}

// --- Moving ------------------------------------------------------------------------------------

DbError PunchEditor::resolvePending(bool* abandoned) {
    if (abandoned)
        *abandoned = false;
    if (!m_modified) {
        // An edit without a change writes nothing.
        m_punch->cancel();
        return {};
    }
    // With no question installed the answer is Cancel, so unsaved changes are neither written nor
    // lost without a decision.
    const Answer answer = m_askSave ? m_askSave() : Answer::Cancel;
    switch (answer) {
        case Answer::Yes:
            return save();
        case Answer::No:
            discard();
            return {};
        case Answer::Cancel:
            if (abandoned)
                *abandoned = true;
            // Cancelling is not an error: the result is a success, and `abandoned` alone tells the
            // caller to stop.
            return {};
    }
    return {};
}

DbError PunchEditor::move(const std::function<DbError()>& step, bool* abandoned) {
    // A local flag, so the move also stops for callers that pass no `abandoned`.
    bool stop = false;
    if (DbError e = resolvePending(&stop))
        return e;
    if (abandoned)
        *abandoned = stop;
    if (stop)
        return {};
    const DbError e = step();
    // Runs even when the step failed, so the view follows wherever the cursor now stands; the
    // error is still returned.
    PopulateFields();
    return e;
}

DbError PunchEditor::first(bool* abandoned) {
    return move([this] { return m_punch->first(); }, abandoned);
}

DbError PunchEditor::prior(bool* abandoned) {
    return move([this] { return m_punch->prior(); }, abandoned);
}

DbError PunchEditor::next(bool* abandoned) {
    return move([this] { return m_punch->next(); }, abandoned);
}

DbError PunchEditor::last(bool* abandoned) {
    return move([this] { return m_punch->last(); }, abandoned);
}

DbError PunchEditor::refresh(bool* abandoned) {
    return move([this] { return m_punch->refresh(); }, abandoned);
}

DbError PunchEditor::insert(bool* abandoned) {
    return move(
        [this] {
            // The previous day is already settled by move(). The break fields are consecutive in
            // PunchCol, which lets the loop run from Out1 to In5.
            if (DbError e = m_punch->insert())
                return e;
            // A new day has no break punches: "00:00" in the ten break fields.
            for (int f = PunchCol::Out1; f <= PunchCol::In5; ++f)
                if (DbError e = writeQuietly(f, 0.0))
                    return e;
            // The quiet writes leave no mark, yet a new day has to raise the save question when
            // the user moves on. PopulateFields(), called next by move(), sees the insert state
            // and empties the key.
            setModified(true);
            return DbError{};
        },
        abandoned);
}

DbError PunchEditor::post(bool* abandoned) {
    bool stop = false;
    // Posting also asks the save question; unlike move() it then stays on the day.
    const DbError e = resolvePending(&stop);
    if (abandoned)
        *abandoned = stop;
    return e;
}

void PunchEditor::cancel() {
    discard();
}

bool PunchEditor::canClose(DbError* error) {
    bool stop = false;
    const DbError e = resolvePending(&stop);
    if (error)
        *error = e;
    // True when nothing was pending, or the changes were saved or dropped; a cancelled question or
    // a failed save keeps the window open.
    return !stop && !e;
}

DbError PunchEditor::deleteDay(bool* abandoned) {
    if (abandoned)
        *abandoned = false;
    // A day not yet stored has nothing to delete, so it is dropped without a question.
    if (m_punch->state() == db::Table::State::Insert) {
        discard();
        return {};
    }
    if (!m_punch->hasRecord())
        return {};
    // The stored key of the day, whatever is being typed into it.
    m_punch->cancel();
    setModified(false);
    // Reloads m_day and m_key from the stored record; the closed-date check, DeleteRecords() and
    // the journal entry below rely on them.
    PopulateFields();
    // Typed changes are already gone at this point, so answering No leaves the day as stored. With
    // no question installed the deletion goes ahead.
    if (m_askDelete && !m_askDelete()) {
        if (abandoned)
            *abandoned = true;
        return {};
    }
    DbError e;
    {
        db::Transaction transaction(m_db);
        e = transaction.beginError();
        if (!e)
            e = refuseClosed(m_key, m_day);
        if (!e)
            e = DeleteRecords();
        // Copied before the removal, after which the cursor no longer stands on this record.
        const db::Row gone = m_punch->currentRow();
        if (!e)
            e = m_punch->remove();
        if (!e) {
            tables::JournalEntry entry;
            entry.operation = tables::JournalOperation::Deletion;
            entry.branch = m_key.Num_succ;
            entry.date = m_key.Date_trav;
            entry.employee = m_key.Num_emp;
            entry.department = m_key.Num_dep;
            entry.responsibleBranch = m_day.Succ_rsp;
            // The new side is a list of blanks as long as the record: fieldChanges() stops at the
            // end of that list, so an empty one would report nothing.
            entry.changes = fieldChanges(m_punch->def(), gone.values, QList<db::Value>(gone.values.size()));
            e = m_journal.write(entry);
        }
        if (!e)
            e = transaction.commit();
    }
    // After a failure the cursor is read again, as the rolled-back removal may have changed its
    // position.
    if (e)
        report(m_punch->refresh());
    PopulateFields();
    return e;
}

DbError PunchEditor::search(const PunchSearch& criteria, bool* abandoned) {
    return move(
        [this, criteria] {
            // Unset criteria match every valid value: dates after 01-01-01, numbers above 0.
            Condition c = criteria.date ? Condition::eq(QStringLiteral("Date_trav"), *criteria.date)
                                        : Condition::compare(QStringLiteral("Date_trav"), Condition::Op::Gt,
                                                             QDate(2001, 1, 1));
            // A search for branch 3 alone becomes Date_trav > 2001-01-01, Num_succ = 3 and Num_emp
            // > 0. The comparisons are strict, so 1 January 2001 itself and number 0 fall outside
            // an unset criterion.
            c = c && (criteria.branch ? Condition::eq(QStringLiteral("Num_succ"), *criteria.branch)
                                      : Condition::compare(QStringLiteral("Num_succ"), Condition::Op::Gt, 0));
            c = c &&
                (criteria.employee ? Condition::eq(QStringLiteral("Num_emp"), *criteria.employee)
                                   : Condition::compare(QStringLiteral("Num_emp"), Condition::Op::Gt, 0));
            return m_punch->setFilter(c);
        },
        abandoned);
}

std::optional<PunchSearch> PunchEditor::readSearch(const QString& date, const QString& branch,
                                                   const QString& employee, const db::DateFormat& format,
                                                   QString* error) {
    PunchSearch s;
    // An empty box leaves its criterion unset. A bad entry fills `error`, which must not be null,
    // and gives no search at all.
    if (!date.trimmed().isEmpty()) {
        const QDate d = format.parseDate(date.trimmed());
        if (!d.isValid()) {
            *error = QStringLiteral("La date « %1 » n'est pas une date valide (format %2).")
                         .arg(date.trimmed(), format.shortDatePattern());
            return std::nullopt;
        }
        s.date = d;
    }
    const auto number = [&](const QString& text, const char* what, std::optional<qint32>* out) {
        if (text.trimmed().isEmpty())
            return true;
        bool ok = false;
        // toInt() also fails on numbers beyond 32 bits, so 2147483648 is refused rather than
        // wrapped.
        const qint32 n = text.trimmed().toInt(&ok);
        if (!ok) {
            *error = QStringLiteral("Le %1 « %2 » n'est pas un nombre entier.")
                         .arg(QString::fromUtf8(what), text.trimmed());
            return false;
        }
        *out = n;
        return true;
    };
    // The || stops at the first bad number, so its message is not overwritten by the second.
    if (!number(branch, "numéro de succursale", &s.branch) ||
        !number(employee, "numéro d'employé", &s.employee))
        return std::nullopt;
    return s;
}

// --- Lists of the boxes ------------------------------------------------------------------------

QList<QString> PunchEditor::branchModels(qint32 branch) {
    // A separate cursor, so the filter does not disturb m_modelTable, on which lookUpModel()
    // seeks.
    db::Table t(m_db, QStringLiteral("Model.DB"));
    QList<QString> out;
    QList<db::Row> rows;
    // An error converts to true, so the chain stops at the first failure and the caller gets an
    // empty list, the same as for a branch without models.
    if (t.open() || t.setFilter(Condition::eq(QStringLiteral("Num_succ"), branch)) || t.fetchAll(&rows))
        return out;
    const int f = t.fieldIndex(QStringLiteral("Model"));
    for (const db::Row& r : rows)
        out.append(r.values[f].toText());
    return out;
}

QList<StoredCard> PunchEditor::branchCards(qint32 branch) {
    // Again a cursor of its own, leaving m_cardTable free for lookUpCard(); errors likewise give
    // an empty list.
    db::Table t(m_db, QStringLiteral("Card.DB"));
    QList<StoredCard> out;
    QList<db::Row> rows;
    if (t.open() || t.setFilter(Condition::eq(QStringLiteral("Num_succ"), branch)) || t.fetchAll(&rows))
        return out;
    for (const db::Row& r : rows)
        out.append(cardFromRow(t.def(), r));
    return out;
}

QList<std::pair<qint32, QString>> PunchEditor::departments() {
    // The list is read once and kept for the life of the editor, so departments added later do not
    // appear in it.
    if (m_departmentsRead)
        return m_departments;
    db::Table t(m_db, QStringLiteral("Departement.db"));
    QList<db::Row> rows;
    if (t.open() || t.fetchAll(&rows))
        return {};
    for (const db::Row& r : rows)
        m_departments.append({qint32(r.values[0].toInt()), r.values[1].toText()});
    // Set after a complete read, so a failed attempt is repeated at the next call.
    m_departmentsRead = true;
    return m_departments;
}

QString PunchEditor::departmentName(qint32 number) {
    // Takes the first department with that number; an unknown number, or a failed read, gives an
    // empty name.
    for (const auto& [n, name] : departments())
        if (n == number)
            return name;
    return {};
}

QList<qint32> PunchEditor::branches() {
    db::Table t(m_db, QStringLiteral("Model.DB"));
    QList<db::Row> rows;
    QList<qint32> out;
    if (t.open() || t.fetchAll(&rows))
        return out;
    for (const db::Row& r : rows) {
        const qint32 b = qint32(r.values[0].toInt());
        // Branches are gathered from the model table, each once and in the order first met; a
        // branch without a model is not listed.
        if (!out.contains(b))
            out.append(b);
    }
    return out;
}

}  // namespace chronodex::punch
