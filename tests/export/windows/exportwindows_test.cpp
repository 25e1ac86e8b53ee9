/*
 * Drives the payroll export window from start to end on a demo installation and compares its
 * labels, buttons, prompts, files and journal with what is expected. initTestCase prepares one
 * database and one export folder, which the tests then share in the order they are declared. A
 * test builds a window for a format, starts ExportData and reads the outcome once workEnded has
 * come. Because state carries over, tests take a snapshot of the folder before a run that must
 * change nothing, and a test that may close the period reopens it at its end.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "../../support/demopunches.h"
#include "../../support/windowtestsupport.h"
#include "core/masterdata.h"
#include "db/database.h"
#include "export/windows/tformexport.h"
#include "punch/converttopunch.h"
#include "tables/closeddates.h"
#include "tables/journal.h"

using namespace chronodex;
using exporting::PayrollFormat;

// Lets the enum be a column type for QTest::addColumn and QFETCH. It has to stand at global scope,
// outside any namespace, because it specialises a Qt template.
Q_DECLARE_METATYPE(chronodex::exporting::PayrollFormat)

namespace {

// With kFriday this gives five dates, both ends included: 30 November and 1, 2, 3 and 4 December.
// The closing test counts on that 5.
const QDate kMonday(2026, 11, 30);
const QDate kFriday(2026, 12, 4);

// Starts an export and returns the text that workEnded carries: empty for success, otherwise the
// message. QSignalSpy::wait needs an emission that comes during the wait, so an export that ends
// inside ExportData would be reported here as "not ended"; such a case needs a spy of its own.
QString runWindow(exporting::TFormExport& window, const exporting::ExportEnvironment& env) {
    QSignalSpy ended(&window, &core::ProcedureWindow::workEnded);
    window.ExportData(env);
    if (!ended.wait(60000))
        return QStringLiteral("not ended");
    return ended.first().first().toString();
}

// The files of a folder with their sizes and times, to see that nothing was written.
QStringList folderState(const QString& folder) {
    QStringList state;
    // Sorted by name so that two snapshots can be compared as lists. The time in milliseconds
    // shows a file that was rewritten with the same size. Subfolders are not listed.
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
        state << QStringLiteral("%1 %2 %3")
                     .arg(f.fileName())
                     .arg(f.size())
                     .arg(f.lastModified().toMSecsSinceEpoch());
    return state;
}

}  // namespace

class ExportWindowsTest : public QObject {
    Q_OBJECT
private:
    // Declared before m_md and therefore destroyed after it: the master data, opened on these
    // aliases, goes first.
    testing::DemoFolder m_demo;
    std::unique_ptr<core::TMasterData> m_md;
    QString m_exportFolder;

    // The installation's environment at a fixed moment: the Insync file is named after the
    // day of the export.
    exporting::ExportEnvironment environment() {
        // Built anew for each call and returned by value, so a test can alter its copy, as the
        // failure test does with exportFolder, without touching later tests.
        exporting::ExportEnvironment env =
            exporting::installationExportEnvironment(m_demo.aliases, m_md->dateFormat());
        env.now = QDateTime(testing::DemoFolder::today(), QTime(9, 5, 30));
        return env;
    }

private slots:
    // Qt Test runs this before the tests and runs none of them if a check here fails. The order
    // matters: the tables are opened, the punches imported, the selection set, and then the
    // conversion works on those punches for that selection.
    void initTestCase() {
        QVERIFY(m_demo.make());
        m_md = std::make_unique<core::TMasterData>(m_demo.aliases);
        QVERIFY(m_md->tablesOpen());
        QVERIFY(testing::importDemoPunches(m_md->database(), m_demo.dataFolder()));
        m_md->selection.branch = 1;
        m_md->selection.firstDate = kMonday;
        m_md->selection.lastDate = kFriday;
        punch::ConvertToPunch conversion(m_md->database());
        // Takes its dates and branch from the selection, which must be filled in by now.
        conversion.setPeriod(m_md->selection);
        conversion.setToday(testing::DemoFolder::today());
        QVERIFY(conversion.Convert());
        // The folder comes back as an optional; it is checked before it is dereferenced.
        const auto folder = exporting::exportFolderOfAlias(m_demo.aliases);
        QVERIFY(folder);
        m_exportFolder = *folder;
    }

    // Follows the view button through its states: hidden before the export, shown after it, and
    // the grid filled and shown once it is clicked.
    void theSageWindowShowsTheRowsWrittenAndVisualiserShowsThem() {
        exporting::TFormExport window(*m_md, PayrollFormat::Sage);
        QCOMPARE(window.windowTitle(), QStringLiteral("Exporter données au système SAGES"));
        QVERIFY(window.viewButton()->isHidden());
        QCOMPARE(runWindow(window, environment()), QString());
        // The count is taken from the result, not fixed here, so the label and the grid are both
        // held against what the export itself reports.
        const int rows = window.result().rows;
        QVERIFY(rows > 0);
        QVERIFY(
            window.summaryLabel()->text().contains(QStringLiteral("%1 enregistrements exportés").arg(rows)));
        QVERIFY(window.pathLabel()->text().contains("poin01.dbf"));
        QVERIFY(!window.viewButton()->isHidden());
        QVERIFY(window.grid()->isHidden());
        // Calls the click handler directly. The grid was still hidden on the line before, so it is
        // this call that shows it.
        window.Button1Click();
        QVERIFY(!window.grid()->isHidden());
        QCOMPARE(window.grid()->rowCount(), rows);
        QCOMPARE(window.grid()->horizontalHeaderItem(0)->text(), QStringLiteral("SUCCU01"));
        // The first row belongs to the first selected day: branch 1, then kMonday as day, month
        // and two-digit year.
        QCOMPARE(window.grid()->item(0, 0)->text(), QStringLiteral("1"));
        QCOMPARE(window.grid()->item(0, 1)->text(), QStringLiteral("30-11-26"));
        QCOMPARE(window.grid()->item(0, 2)->text(), QStringLiteral("2"));  // a Monday
    }

    void theTextExportWindowsShowTheirFileAndLines_data() {
        // The column names and types must match the QFETCH calls of the test function, which looks
        // its values up by them.
        QTest::addColumn<PayrollFormat>("format");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Acomba") << PayrollFormat::Acomba << "Exporter données au système Acomba";
        QTest::newRow("Paie PC") << PayrollFormat::PaiePC
                                 << "Exporter données au système de la paie évolutive";
        QTest::newRow("52 semaines") << PayrollFormat::Paie52
                                     << "Exporter données au système de la paie évolutive";
        QTest::newRow("Pay@Work") << PayrollFormat::PayAtWork
                                  << "Exporter données au système de la paie évolutive";
        QTest::newRow("Insync") << PayrollFormat::Insync << "Exporter données au système de la Ceridian";
    }
    void theTextExportWindowsShowTheirFileAndLines() {
        QFETCH(PayrollFormat, format);
        QFETCH(QString, caption);
        exporting::TFormExport window(*m_md, format);
        QCOMPARE(window.windowTitle(), caption);
        QCOMPARE(runWindow(window, environment()), QString());
        const exporting::ExportResult& r = window.result();
        // Checked first because the lines below call first(), which needs a list that is not
        // empty.
        QVERIFY(!r.files.isEmpty());
        QVERIFY(r.rows > 0);
        QVERIFY(QFileInfo::exists(r.files.first()));
        QVERIFY(window.pathLabel()->text().contains(r.files.first()));
        QVERIFY(window.summaryLabel()->text().contains(QStringLiteral("%1 lignes écrites").arg(r.rows)));
        // The format's own summary lines must reach the label too, beside the count of lines.
        for (const QString& line : r.summary)
            QVERIFY(window.summaryLabel()->text().contains(line));
        // Compares two truth values, so it checks both directions: Insync must have a print
        // button, and the other formats in the table must have none.
        QCOMPARE(window.printButton() != nullptr, format == PayrollFormat::Insync);
    }

    // Two ways to fail, with different messages: no export folder known at all gives the path
    // error, and a known folder that does not exist gives the creation error.
    void aFailedExportShowsItsMessageAndWritesNothing_data() {
        QTest::addColumn<PayrollFormat>("format");
        QTest::addColumn<bool>("aliasMissing");
        QTest::addColumn<QString>("message");
        const QString path = QStringLiteral("Erreur de chemin pour le fichier de données");
        const QString create = QStringLiteral("Erreur de création de fichier de données");
        QTest::newRow("Sage, alias missing") << PayrollFormat::Sage << true << path;
        QTest::newRow("Acomba, alias missing") << PayrollFormat::Acomba << true << path;
        QTest::newRow("Paie PC, alias missing") << PayrollFormat::PaiePC << true << path;
        QTest::newRow("Pay@Work, alias missing") << PayrollFormat::PayAtWork << true << path;
        QTest::newRow("Insync, alias missing") << PayrollFormat::Insync << true << path;
        QTest::newRow("Paie T, folder gone") << PayrollFormat::PaieT << false << create;
        QTest::newRow("Insync, folder gone") << PayrollFormat::Insync << false << create;
    }
    void aFailedExportShowsItsMessageAndWritesNothing() {
        QFETCH(PayrollFormat, format);
        QFETCH(bool, aliasMissing);
        QFETCH(QString, message);
        exporting::ExportEnvironment env = environment();
        // An empty optional stands for the missing alias; otherwise the environment names a folder
        // that is not there.
        if (aliasMissing)
            env.exportFolder.reset();
        else
            env.exportFolder = m_exportFolder + QStringLiteral("gone/");
        // Earlier tests have already left files in this folder, so it is compared with its state
        // now and not with an empty one.
        const QStringList before = folderState(m_exportFolder);
        testing::RecordingPrompts prompts;
        exporting::TFormExport window(*m_md, format);
        QCOMPARE(runWindow(window, env), message);
        // The same message must come out in three places: as the argument of workEnded, in one
        // error prompt after "Erreur: ", and at the start of the summary label.
        QCOMPARE(prompts.errors, QStringList{QStringLiteral("Erreur: ") + message});
        QVERIFY(window.summaryLabel()->text().startsWith(message));
        // The export must not create the folder it was pointed to.
        QVERIFY(!QDir(m_exportFolder + QStringLiteral("gone")).exists());
        QCOMPARE(folderState(m_exportFolder), before);
        // viewButton() may be null for a format, hence the test before it is used.
        if (window.viewButton())
            QVERIFY(window.viewButton()->isHidden());
    }

    void stoppingAnExportWritesNothingAndSaysSo_data() {
        QTest::addColumn<PayrollFormat>("format");
        // The phase travels as an int, so Phase needs no metatype declaration of its own; the hook
        // casts back the same way to compare.
        QTest::addColumn<int>("phase");
        const int reading = int(exporting::ExportProgress::Phase::Reading);
        const int writing = int(exporting::ExportProgress::Phase::Writing);
        QTest::newRow("Sage, reading") << PayrollFormat::Sage << reading;
        QTest::newRow("Sage, file complete") << PayrollFormat::Sage << writing;
        QTest::newRow("Acomba, reading") << PayrollFormat::Acomba << reading;
        QTest::newRow("Paie T, file complete") << PayrollFormat::PaieT << writing;
        QTest::newRow("Insync, reading") << PayrollFormat::Insync << reading;
    }
    void stoppingAnExportWritesNothingAndSaysSo() {
        QFETCH(PayrollFormat, format);
        QFETCH(int, phase);
        exporting::TFormExport written(*m_md, format);
        // A complete export first, so that files exist for the stopped one to leave alone. Without
        // it an unchanged folder would prove little.
        QCOMPARE(runWindow(written, environment()), QString());  // the files from before
        const QStringList before = folderState(m_exportFolder);
        testing::RecordingPrompts prompts;
        exporting::TFormExport window(*m_md, format);
        // Stops from inside the export at the first progress report of the chosen phase. Further
        // reports of that phase would call stop() again.
        window.setProgressHook([&window, phase](const exporting::ExportProgress& where) {
            if (int(where.phase) == phase)
                window.stop();  // "Arrêter"
        });
        // runWindow is not used here because the button has to be read between the start and the
        // end.
        QSignalSpy ended(&window, &core::ProcedureWindow::workEnded);
        window.ExportData(environment());
        // ExportData has returned while the work is still going on, so the button now offers to
        // stop it. Once the work has ended it reads "&Fermer" again.
        QCOMPARE(window.button()->text(), QStringLiteral("Arrêt&er"));
        QVERIFY(ended.wait(60000));
        QCOMPARE(ended.first().first().toString(), exporting::kStoppedText);
        QVERIFY(window.result().stopped);
        QVERIFY2(window.summaryLabel()->text().startsWith("Exportation arrêtée.\nL'exportation a été arrêtée "
                                                          "avant la fin : aucun fichier n'a été écrit"),
                 qPrintable(window.summaryLabel()->text()));
        // A stop the user asked for is told in the label, not as an error prompt.
        QVERIFY(prompts.errors.isEmpty());
        QCOMPARE(folderState(m_exportFolder), before);
        QCOMPARE(window.button()->text(), QStringLiteral("&Fermer"));
        if (window.viewButton())
            QVERIFY(window.viewButton()->isHidden());
    }

    // A whole export offers to close the branch's exported dates; once they are closed it asks
    // no more. The closing's reason names the file.
    void aWholeExportOffersToCloseItsPeriod() {
        testing::RecordingPrompts prompts;
        exporting::TFormExport window(*m_md, PayrollFormat::Acomba);
        QCOMPARE(runWindow(window, environment()), QString());
        // One question, the offer to close. The answer is left at its initial value, which the
        // closed dates below show to be a yes.
        QCOMPARE(prompts.questions.size(), 1);
        QVERIFY2(prompts.questions.first().startsWith(QStringLiteral("Clôturer la période: Les heures de la "
                                                                     "succursale 1 du ")),
                 qPrintable(prompts.questions.first()));
        QVERIFY2(window.summaryLabel()->text().contains(QStringLiteral("5 dates clôturées du ")),
                 qPrintable(window.summaryLabel()->text()));
        tables::ClosedDates closed;
        // The negation means that no error came back. The table must now hold the five dates from
        // Monday to Friday.
        QVERIFY(!closed.load(m_md->database(), 1, kMonday, kFriday));
        QCOMPARE(closed.all().size(), 5);
        QList<tables::JournalEntry> entries;
        QVERIFY(!tables::Journal::read(m_md->database(), {.operation = QStringLiteral("Clôture")}, &entries));
        // Five dates closed together make one journal entry, not five.
        QCOMPARE(entries.size(), 1);
        // section('/', -1) keeps what follows the last slash: "a/b/c.txt" gives "c.txt".
        QVERIFY(entries.first().reason.contains(window.result().files.first().section('/', -1)));

        exporting::TFormExport again(*m_md, PayrollFormat::Acomba);
        QCOMPARE(runWindow(again, environment()), QString());
        // The same prompts object is still recording, so an unchanged count of 1 means the second
        // export asked nothing.
        QCOMPARE(prompts.questions.size(), 1);
        tables::Journal journal(m_md->database());
        tables::PeriodClosing closing(m_md->database(), journal);
        int reopened = 0;
        // Opens the period again for the next test, which expects the offer to close as its first
        // question.
        QVERIFY(!closing.reopen(1, kMonday, kFriday, QStringLiteral("fin de l'essai"), &reopened));
        QCOMPARE(reopened, 5);
    }

    // Each export is journaled with the sum of its file; a day changed after the last export of
    // its date makes the next export ask first, and a No writes nothing.
    void anExportOfHoursChangedSinceTheLastOneAsksFirst() {
        testing::RecordingPrompts prompts;
        prompts.answer = false;  // no closing
        const auto exports = [&] {
            QList<tables::JournalEntry> entries;
            // QVERIFY leaves its function with a plain return, which a lambda returning a list
            // cannot do, so the check sits in an inner void lambda. After a failed read the outer
            // one returns whatever entries holds.
            [&] {
                QVERIFY(!tables::Journal::read(m_md->database(), {.operation = QStringLiteral("Exportation")},
                                               &entries));
            }();
            return entries;
        };
        exporting::TFormExport window(*m_md, PayrollFormat::Acomba);
        QCOMPARE(runWindow(window, environment()), QString());
        QCOMPARE(prompts.questions.size(), 1);  // the closing only
        // Earlier tests have journaled exports too, so later counts are compared with the size of
        // this list and not with a fixed number.
        const QList<tables::JournalEntry> first = exports();
        QVERIFY(!first.isEmpty());
        const tables::JournalEntry& last = first.last();
        QCOMPARE(last.from, kMonday);
        QCOMPARE(last.changes.size(), 1);
        // Reads the file back from disk and compares its SHA-256, in base64, with the "after"
        // value of the entry's single change.
        QFile file(window.result().files.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(last.changes.first().after,
                 QString::fromLatin1(
                     QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toBase64()));

        {
            // A day of employee 5 changed in the punch window, as its entry says.
            db::Transaction transaction(m_md->database());
            // Only the journal entry is written; the punches stay as they are. Its date, Tuesday 1
            // December, lies in the exported period, and it comes after the last export, which is
            // what the next export has to notice.
            tables::Journal journal(m_md->database());
            tables::JournalEntry edit;
            edit.operation = tables::JournalOperation::Edit;
            edit.branch = 1;
            edit.date = kMonday.addDays(1);
            edit.employee = 5;
            edit.changes = {{QStringLiteral("Out1"), QStringLiteral("16:00:00"), QStringLiteral("16:30:00")}};
            QVERIFY(!journal.write(edit));
            QVERIFY(!transaction.commit());
        }
        const QStringList before = folderState(m_exportFolder);
        exporting::TFormExport refused(*m_md, PayrollFormat::Acomba);
        // The refusal ends the export inside ExportData, before runWindow could begin to wait, so
        // the signals are counted directly.
        QSignalSpy ended(&refused, &core::ProcedureWindow::workEnded);
        refused.ExportData(environment());
        QCOMPARE(ended.size(), 1);  // ended at the question: nothing was started
        // The second question of this test. The answer is still no, now to exporting the changed
        // hours.
        QCOMPARE(prompts.questions.size(), 2);
        QVERIFY2(prompts.questions.last().contains(
                     QStringLiteral("Les heures de 1 employé ont changé depuis l'exportation du ")),
                 qPrintable(prompts.questions.last()));
        QVERIFY(refused.result().stopped);
        QCOMPARE(folderState(m_exportFolder), before);
        // A refused export leaves no entry in the journal either.
        QCOMPARE(exports().size(), first.size());

        // From here the answer is yes, for the changed hours and for any offer to close as well,
        // which is why the period is reopened at the end.
        prompts.answer = true;
        exporting::TFormExport accepted(*m_md, PayrollFormat::Acomba);
        QCOMPARE(runWindow(accepted, environment()), QString());
        QCOMPARE(exports().size(), first.size() + 1);
        tables::Journal journal(m_md->database());
        tables::PeriodClosing closing(m_md->database(), journal);
        int reopened = 0;
        QVERIFY(!closing.reopen(1, kMonday, kFriday, QStringLiteral("fin de l'essai"), &reopened));
    }
};

// Supplies a main() with the application object that widgets need. The .moc file is included after
// it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ExportWindowsTest)
#include "exportwindows_test.moc"
