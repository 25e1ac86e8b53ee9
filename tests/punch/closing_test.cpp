// Closed dates: every operation that writes punch days leaves a closed date as it was and says
// so, on both stores; closing and reopening are journaled; the journal of a day is the sequence
// of its changes.

#include <cmath>
#include <functional>

#include "db/dateformat.h"
#include "punch/authorisation.h"
#include "punch/deletepunch.h"
#include "punch/puncheditor.h"
#include "punch/revue.h"
#include "punchfixture.h"
#include "tables/closeddates.h"
#include "tables/exportjournal.h"
#include "tables/journal.h"
#include "tables/journaltext.h"

using namespace chronodex;
using db::Condition;
using tables::JournalOperation::Closing;

namespace {

const QDate kOpen(2026, 3, 9);     // a Monday
const QDate kClosed(2026, 3, 10);  // the Tuesday, closed before each operation
const tables::JournalAuthor kClerk{QStringLiteral("marie"), QStringLiteral("poste-paie"),
                                   QStringLiteral("essai")};

// The store, and for the table of operations the operation's name.
using ClosingParam = std::tuple<StoreKind, const char*>;

class ClosingTest : public PunchFixture, public ::testing::WithParamInterface<ClosingParam> {
protected:
    StoreKind storeKind() const override { return std::get<0>(GetParam()); }
    const char* operationName() const { return std::get<1>(GetParam()); }
    void SetUp() override {
        PunchFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addModel(1, "JOUR", {{"CAuthorisation", true}});
        addCard(1, 101, 5001, "JOUR");
        for (const QDate& d : {kOpen, kClosed})
            for (double t : {at(8, 3), at(12, 0), at(12, 40), at(16, 30)})
                addPunch(1, 5001, d, t);
        ASSERT_TRUE(convert(1, kOpen, kClosed, kClosed.addDays(1)));
        journal = std::make_unique<tables::Journal>(db);
        journal->setAuthor(kClerk);
    }

    int close(QDate from, QDate to, const QString& reason = {}) {
        tables::PeriodClosing closing(db, *journal);
        int closed = -1;
        EXPECT_FALSE(closing.close(1, from, to, reason, &closed));
        return closed;
    }

    // Everything stored for a date: punch days, lateness, department hours, imported punches
    // (the supervisors' records are looked at on their own).
    QList<QList<db::Value>> dateRecords(QDate date) {
        QList<QList<db::Value>> out;
        for (const db::Row& r : rows("punch.DB", Condition::eq("Date_trav", date)))
            out << r.values;
        for (const db::Row& r : rows("Retard.DB", Condition::eq("Date_ret", date)))
            out << r.values;
        for (const db::Row& r : rows("Hrsdept.DB", Condition::eq("Date_per", date)))
            out << r.values;
        for (const db::Row& r :
             rows("Import.DB", Condition::eq("Date_trav", date) && Condition::eq("Id", "@")))
            out << r.values;
        return out;
    }

    QList<tables::JournalEntry> entries(const tables::JournalFilter& filter = {}) {
        QList<tables::JournalEntry> out;
        EXPECT_FALSE(tables::Journal::read(db, filter, &out));
        return out;
    }

    std::unique_ptr<tables::Journal> journal;
};

// Each operation over both dates, one of them closed: the closed date's records stay exactly as
// they were, the open one is worked, and the operation names the date it left.
class ClosedOperationTest : public ClosingTest {
public:
    QList<QDate> runConversion() {
        punch::ConvertToPunch c(db);
        c.setPeriod({.branch = 1,
                     .firstDate = kOpen,
                     .lastDate = kClosed,
                     .firstEmployee = 0,
                     .lastEmployee = 999999});
        c.setToday(kClosed.addDays(1));
        EXPECT_TRUE(c.Convert()) << c.lastError().toStdString();
        EXPECT_EQ(c.datesWorked(), 1);
        return c.datesLeftClosed();
    }
    QList<QDate> runAuthorisation() {
        // A supervisor's change of the start of each day (code 1: Deb_jour at 07:30).
        for (const QDate& d : {kOpen, kClosed})
            addPunch(1, 5001, d, at(9, 0), "A", 1, 730);
        punch::Authorisation a(db);
        a.setPeriod({.branch = 1,
                     .firstDate = kOpen,
                     .lastDate = kClosed,
                     .firstEmployee = 0,
                     .lastEmployee = 999999});
        EXPECT_TRUE(a.Calculate()) << a.lastError().toStdString();
        EXPECT_EQ(a.applied() + a.rejected(), 1);
        return a.datesLeftClosed();
    }
    QList<QDate> runDeletion() {
        punch::DeletePunch d(db);
        d.setPeriod(
            {.branch = 1, .firstDate = kOpen, .lastDate = kClosed, .firstEmployee = 0, .lastEmployee = 0});
        EXPECT_TRUE(d.run()) << d.lastError().toStdString();
        EXPECT_EQ(d.datesDeleted(), QList<QDate>{kOpen});
        EXPECT_TRUE(d.resultText().endsWith("1 date clôturée n'a pas été touchée"))
            << d.resultText().toStdString();
        return d.datesLeftClosed();
    }
};

struct Operation {
    const char* name;
    QList<QDate> (ClosedOperationTest::*run)();
    QString journalOperation;
};

const Operation kOperations[] = {
    {"conversion", &ClosedOperationTest::runConversion, tables::JournalOperation::Conversion},
    {"authorisation", &ClosedOperationTest::runAuthorisation, tables::JournalOperation::Authorisation},
    {"deletion", &ClosedOperationTest::runDeletion, tables::JournalOperation::Deletion},
};

TEST_P(ClosedOperationTest, LeavesClosedDatesAndSaysWhich) {
    for (const Operation& op : kOperations) {
        if (op.name != std::string(operationName()))
            continue;
        ASSERT_EQ(close(kClosed, kClosed), 1);
        // A hand correction of each day: the closing keeps the closed one, the operation
        // replaces (or deletes) the open one.
        for (const db::Row& r : rows("punch.DB"))
            edit("punch.DB", r.values.mid(0, 5), {{"Hrs_adj", 1}, {"Hrs_trav", 1.0}});
        const qsizetype entriesBefore = entries({.operation = op.journalOperation}).size();
        const QList<QList<db::Value>> openBefore = dateRecords(kOpen);
        const QList<QList<db::Value>> closedBefore = dateRecords(kClosed);
        const QList<QDate> left = (this->*op.run)();
        EXPECT_EQ(left, QList<QDate>{kClosed});
        EXPECT_EQ(dateRecords(kClosed), closedBefore);
        EXPECT_NE(dateRecords(kOpen), openBefore);
        // The supervisor's record of the closed date arrived after closing: kept, unmarked.
        const QList<db::Row> late =
            rows("Import.DB", Condition::eq("Date_trav", kClosed) && Condition::eq("Id", "A"));
        int arrived = 0;
        ASSERT_FALSE(tables::PeriodClosing::importsAfterClosing(db, 1, kClosed, &arrived));
        EXPECT_EQ(arrived, late.size());
        for (const db::Row& r : late)
            EXPECT_EQ(field(r, "Import.DB", "Field14").toText(), "");
        // The batch's one entry says what it did and what it left.
        const QList<tables::JournalEntry> batch = entries({.operation = op.journalOperation});
        ASSERT_EQ(batch.size(), entriesBefore + 1);
        EXPECT_EQ(batch.last().from, kOpen);
        EXPECT_EQ(batch.last().to, kClosed);
        EXPECT_EQ(batch.last().count, 1);
        EXPECT_EQ(batch.last().left, 1);
    }
}

TEST_P(ClosingTest, TheEditorShowsAClosedDayReadOnlyAndRefusesItsChanges) {
    ASSERT_EQ(close(kClosed, kClosed), 1);
    punch::PunchEditor editor(db, db::DateFormat(), {});
    ASSERT_FALSE(editor.open());
    for (const QDate& d : {kOpen, kClosed}) {
        SCOPED_TRACE(d.toString(Qt::ISODate).toStdString());
        ASSERT_FALSE(editor.search({.date = d, .branch = 1, .employee = 101}));
        ASSERT_EQ(editor.day().Date_trav, d);
        const bool closed = d == kClosed;
        EXPECT_EQ(editor.readOnly(), closed);
        EXPECT_EQ(editor.closedText().startsWith("Période clôturée le "), closed);
        EXPECT_EQ(editor.closedText().endsWith(" par marie"), closed);
        const QList<QList<db::Value>> before = dateRecords(d);
        ASSERT_FALSE(editor.TblPunch().edit());
        ASSERT_FALSE(editor.TblPunch().setValue("Out1", at(11, 45)));
        EXPECT_EQ(bool(editor.save()), closed);
        EXPECT_EQ(dateRecords(d) == before, closed);
        editor.discard();
        EXPECT_EQ(bool(editor.deleteDay()), closed);
    }
    EXPECT_EQ(rows("punch.DB", Condition::eq("Date_trav", kClosed)).size(), 1);
    EXPECT_TRUE(rows("punch.DB", Condition::eq("Date_trav", kOpen)).isEmpty());
}

// A day edited three times: its journal holds three entries, each with the fields that changed
// and their values before and after, in the order the changes were made.
TEST_P(ClosingTest, TheJournalOfADayIsTheSequenceOfItsChanges) {
    punch::PunchEditor editor(db, db::DateFormat(), {});
    editor.setAuthor(kClerk);
    ASSERT_FALSE(editor.open());
    ASSERT_FALSE(editor.search({.date = kOpen, .branch = 1, .employee = 101}));
    const QList<std::pair<const char*, double>> changes = {
        {"Out1", at(11, 45)}, {"In1", at(12, 50)}, {"Out1", at(11, 30)}};
    QList<QList<tables::FieldChange>> made;
    for (const auto& [name, value] : changes) {
        const QList<db::Value> before = editor.TblPunch().currentRow().values;
        ASSERT_FALSE(editor.TblPunch().edit());
        ASSERT_FALSE(editor.TblPunch().setValue(name, value));
        ASSERT_FALSE(editor.save());
        const QList<db::Value> after = rows("punch.DB", Condition::eq("Date_trav", kOpen)).first().values;
        // The fields whose stored value moved (hours computed again to the same value do not).
        QList<tables::FieldChange> fields;
        const db::TableDef& def = editor.TblPunch().def();
        for (int f = 0; f < def.fields.size(); ++f) {
            const bool numbers = before[f].isDouble() && after[f].isDouble();
            if (numbers ? std::abs(before[f].toDouble() - after[f].toDouble()) > 1e-6 : before[f] != after[f])
                fields.append({def.fields[f].name, {}, {}});
        }
        made.append(fields);
    }
    const QList<tables::JournalEntry> day =
        entries({.dateFrom = kOpen, .dateTo = kOpen, .operation = "Modification"});
    ASSERT_EQ(day.size(), 3) << tables::journalText(day).toStdString();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(day[i].author.user, "marie");
        EXPECT_EQ(day[i].employee, 101);
        QStringList journaled, stored;
        for (const tables::FieldChange& c : day[i].changes)
            journaled << c.field;
        for (const tables::FieldChange& c : made[i])
            stored << c.field;
        EXPECT_EQ(journaled, stored) << day[i].changes.last().before.toStdString() << " → "
                                     << day[i].changes.last().after.toStdString();
        EXPECT_TRUE(journaled.contains(changes[i].first));
    }
    // Each change starts from the value the one before left.
    const auto out1 = [](const tables::JournalEntry& e) {
        for (const tables::FieldChange& c : e.changes)
            if (c.field == "Out1")
                return c;
        return tables::FieldChange{};
    };
    // The editor's history of the day is these three entries.
    QList<tables::JournalEntry> history;
    ASSERT_FALSE(editor.history(&history));
    ASSERT_EQ(history.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(history[i].number, day[i].number);
    EXPECT_EQ(out1(day[0]).after, "11:45:00");
    EXPECT_EQ(out1(day[2]).before, "11:45:00");
    EXPECT_EQ(out1(day[2]).after, "11:30:00");
}

// A conversion rebuilds each day from its punches: its entry names, one line a day, exactly the
// days whose hand correction it replaced, with the values that were keyed in.
TEST_P(ClosingTest, AConversionNamesEachHandCorrectionItReplaces) {
    addCard(1, 102, 5002, "JOUR");
    for (double t : {at(8, 0), at(16, 0)})
        addPunch(1, 5002, kOpen, t);
    ASSERT_TRUE(convert(1, kOpen, kClosed, kClosed.addDays(1)));
    edit("punch.DB", {1, kOpen, 1, 101, 10}, {{"Min_extra", 30}});
    // A zero keyed in corrects nothing; a negative adjustment does.
    edit("punch.DB", {1, kClosed, 1, 101, 10}, {{"Ret_ent_man", 5}, {"Hrs_adj", 1}, {"Min_extra", 0}});
    edit("punch.DB", {1, kOpen, 1, 102, 10}, {{"Hrs_adj", -30}});
    ASSERT_TRUE(convert(1, kOpen, kClosed, kClosed.addDays(1)));

    const QList<tables::JournalEntry> conversions = entries({.operation = tables::JournalOperation::Conversion});
    ASSERT_FALSE(conversions.isEmpty());
    const tables::JournalEntry& last = conversions.last();
    EXPECT_EQ(last.count, 3);
    const QList<tables::FieldChange> expected = {
        {"Correction", "Min_extra=30", {}, kOpen, 101},
        {"Correction", "Hrs_adj=-30", {}, kOpen, 102},
        {"Correction", "Ret_ent_man=5 Hrs_adj=1", {}, kClosed, 101},
    };
    EXPECT_EQ(last.changes, expected) << tables::journalText(conversions).toStdString();
    // The conversion before any correction named none.
    EXPECT_TRUE(conversions[conversions.size() - 2].changes.isEmpty());
}

TEST_P(ClosingTest, ClosingAndReopeningAreJournaledAndAReopeningNeedsAReason) {
    EXPECT_EQ(close(kOpen, kClosed, "paie de mars"), 2);
    EXPECT_EQ(close(kOpen, kClosed), 0);  // closed already: nothing done, nothing journaled
    {
        // A period of centuries is refused whole; so is one that ends before it begins.
        tables::PeriodClosing closing(db, *journal);
        int closed = -1;
        const db::DbError tooLong = closing.close(1, QDate(1, 1, 1), QDate(9999, 12, 31), {}, &closed);
        EXPECT_TRUE(tooLong.message.contains("au plus 366 jours")) << tooLong.message.toStdString();
        EXPECT_TRUE(closing.close(1, kClosed, kOpen, {}, &closed));
        EXPECT_EQ(closed, 0);
    }
    tables::PeriodClosing closing(db, *journal);
    int reopened = -1;
    EXPECT_TRUE(closing.reopen(1, kOpen, kOpen, "  ", &reopened));
    EXPECT_EQ(reopened, 0);
    ASSERT_FALSE(closing.reopen(1, kOpen, kOpen, "correction d'un oubli", &reopened));
    EXPECT_EQ(reopened, 1);
    tables::ClosedDates closed;
    ASSERT_FALSE(closed.load(db, 1, kOpen.addDays(-1), kClosed.addDays(1)));
    EXPECT_FALSE(closed.isClosed(kOpen));
    ASSERT_TRUE(closed.isClosed(kClosed));
    EXPECT_EQ(closed.find(kClosed)->user, "marie");
    EXPECT_EQ(closed.find(kClosed)->importsAtClosing, 4);

    const QList<tables::JournalEntry> all = entries({.branch = 1, .user = "MARIE"});
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].operation, Closing);
    EXPECT_EQ(all[0].count, 2);
    EXPECT_EQ(all[0].reason, "paie de mars");
    EXPECT_EQ(all[1].operation, tables::JournalOperation::Reopening);
    EXPECT_EQ(all[1].reason, "correction d'un oubli");
    EXPECT_EQ(all[1].from, kOpen);
    EXPECT_GT(all[1].number, all[0].number);
    // The filter on work dates finds a batch whose period meets them.
    EXPECT_EQ(entries({.dateFrom = kClosed, .dateTo = kClosed.addDays(5)}).size(), 2);
    EXPECT_TRUE(entries({.dateFrom = kClosed.addDays(1)}).isEmpty());
}

// "Changed since exported" is read from the journal, date by date: an edit of a day (by
// employee) or a batch that did something, after the last export whose period holds the date.
TEST_P(ClosingTest, HoursChangedSinceTheirLastExportAreCountedByDate) {
    const auto changes = [&](QDate from, QDate to) {
        tables::ChangesSinceExport out;
        EXPECT_FALSE(tables::changesSinceExport(db, 1, from, to, &out));
        return out;
    };
    const auto exportDates = [&](QDate from, QDate to) {
        ASSERT_FALSE(
            tables::recordExport(db, *journal, {"paie-52", 1, from, to, 2, {"/x/000001PG.int"}, {"00ff"}}));
    };
    const auto editOut1 = [&](QDate date, double value) {
        punch::PunchEditor editor(db, db::DateFormat(), {});
        ASSERT_FALSE(editor.open());
        ASSERT_FALSE(editor.search({.date = date, .branch = 1, .employee = 101}));
        ASSERT_FALSE(editor.TblPunch().edit());
        ASSERT_FALSE(editor.TblPunch().setValue("Out1", value));
        ASSERT_FALSE(editor.save());
    };
    editOut1(kOpen, at(11, 45));
    EXPECT_FALSE(changes(kOpen, kClosed).any()) << "never exported: nothing to compare with";
    exportDates(kOpen, kClosed);
    EXPECT_FALSE(changes(kOpen, kClosed).any()) << "the conversion and the edit came before";

    editOut1(kOpen, at(11, 30));
    tables::ChangesSinceExport c = changes(kOpen, kClosed);
    EXPECT_EQ(c.employees, 1);
    EXPECT_EQ(c.batches, 0);
    // The date is written in the installation's format.
    const db::DateFormat yearFirst = db::DateFormat::fromSetting(QStringLiteral("a/m/j"));
    const QString text = tables::changesSinceExportText(c, yearFirst);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Les heures de 1 employé ont changé depuis l'exportation du %1 à ")
                                    .arg(c.exportedAt.date().toString(QStringLiteral("yy/MM/dd")))))
        << text.toStdString();
    EXPECT_FALSE(changes(kClosed, kClosed).any()) << "the other date did not change";

    // A conversion that wrote days of both dates is one batch; a new export of one date leaves
    // the other's changes standing.
    ASSERT_TRUE(convert(1, kOpen, kClosed, kClosed.addDays(1)));
    c = changes(kOpen, kClosed);
    EXPECT_EQ(c.employees, 1);
    EXPECT_EQ(c.batches, 1);
    exportDates(kOpen, kOpen);
    EXPECT_FALSE(changes(kOpen, kOpen).any());
    c = changes(kOpen, kClosed);
    EXPECT_EQ(c.employees, 0);
    EXPECT_EQ(c.batches, 1);
    EXPECT_TRUE(
        tables::changesSinceExportText(c, yearFirst).startsWith("Des heures ont changé depuis l'exportation du "));

    const QList<tables::JournalEntry> exports = entries({.operation = tables::JournalOperation::Export});
    ASSERT_EQ(exports.size(), 2);
    ASSERT_EQ(exports[0].changes.size(), 1);
    EXPECT_EQ(exports[0].changes[0].before, "000001PG.int");
    EXPECT_EQ(exports[0].changes[0].after, QString::fromLatin1(QByteArray::fromHex("00ff").toBase64()));
    EXPECT_EQ(exports[0].reason, "paie-52 vers /x");
}

// The worklist shows punches that came in after their date was closed, as a line for the date;
// a closed date without such punches has none.
TEST_P(ClosingTest, TheWorklistShowsPunchesArrivedAfterTheClosing) {
    EXPECT_EQ(close(kOpen, kClosed), 2);
    const auto afterClosing = [&] {
        punch::Revue revue(db);
        revue.setPeriod({.branch = 1, .firstDate = kOpen, .lastDate = kClosed});
        revue.setLongDayLimit(0);
        EXPECT_TRUE(revue.run()) << revue.lastError().toStdString();
        QMap<QDate, QString> out;
        for (const punch::RevueLine& l : revue.lines())
            if (l.reasons.contains(punch::RevueReason::AfterClosing)) {
                EXPECT_EQ(l.employee, 0);
                out[l.date] = l.name;
            }
        return out;
    };
    EXPECT_TRUE(afterClosing().isEmpty());
    addPunch(1, 5001, kClosed, at(17, 5));
    addPunch(1, 5001, kClosed, at(17, 10));
    const QMap<QDate, QString> late = afterClosing();
    EXPECT_EQ(late.keys(), QList<QDate>{kClosed});
    EXPECT_EQ(late.value(kClosed), "2 poinçons importés après la clôture");
}

// Only the explicit purge removes entries: those made before the years kept, and it journals
// itself.
TEST_P(ClosingTest, ThePurgeRemovesOnlyOldEntriesAndJournalsItself) {
    EXPECT_EQ(close(kOpen, kClosed), 2);
    const qsizetype before = entries().size();
    ASSERT_EQ(before, 2);  // the conversion and the closing
    int removed = -1;
    EXPECT_TRUE(journal->purgeOlderThan(0, QDate::currentDate(), &removed));
    ASSERT_FALSE(journal->purgeOlderThan(1, QDate::currentDate(), &removed));
    EXPECT_EQ(removed, 0);
    ASSERT_EQ(entries().size(), before + 1);
    // Seen from three years on, every entry made so far is older than two years.
    ASSERT_FALSE(journal->purgeOlderThan(2, QDate::currentDate().addYears(3), &removed));
    EXPECT_EQ(removed, before + 1);
    const QList<tables::JournalEntry> left = entries();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].operation, tables::JournalOperation::Purge);
    EXPECT_EQ(left[0].count, before + 1);
    // The closed dates are no entries of the journal: they stay.
    tables::ClosedDates closed;
    ASSERT_FALSE(closed.load(db, 1, kOpen, kClosed));
    EXPECT_EQ(closed.all().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Operations, ClosedOperationTest,
                         ::testing::Combine(::testing::Values(StoreKind::Embedded, StoreKind::Server),
                                            ::testing::Values("conversion", "authorisation", "deletion")),
                         [](const ::testing::TestParamInfo<ClosingParam>& info) {
                             return storeKindName(std::get<0>(info.param)) + "_" + std::get<1>(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(Stores, ClosingTest,
                         ::testing::Combine(::testing::Values(StoreKind::Embedded, StoreKind::Server),
                                            ::testing::Values("")),
                         [](const ::testing::TestParamInfo<ClosingParam>& info) {
                             return storeKindName(std::get<0>(info.param));
                         });

#ifdef Q_OS_UNIX
// The journal names the account the program runs under even where the environment does not
// (a service or a job started without USER).
TEST(JournalAuthorTest, NamesTheAccountWithoutTheEnvironment) {
    const QByteArray user = qgetenv("USER"), username = qgetenv("USERNAME");
    qunsetenv("USER");
    qunsetenv("USERNAME");
    const tables::JournalAuthor author = tables::JournalAuthor::current();
    if (!user.isEmpty())
        qputenv("USER", user);
    if (!username.isEmpty())
        qputenv("USERNAME", username);
    EXPECT_FALSE(author.user.isEmpty());
    EXPECT_FALSE(author.host.isEmpty());
}
#endif

}  // namespace
