/*
 * Opens the report windows from a real main window, because what they do to it matters: messages
 * land in its status bar, and closing a report must leave it open. The tests share one demo
 * installation and write to its tables, so records and selection values set by one test are still
 * there for the next. Option windows are filled in, OkClick or a key starts the report, and the
 * result is read from the preview, from the tables or from the exported file.
 */
#include <QComboBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QtTest>

#include "core/masterdata.h"
#include "db/table.h"
#include "export/exportenvironment.h"
#include "reports/tablerows.h"
#include "reports/windows/labelwindows.h"
#include "reports/windows/pageview.h"
#include "reports/windows/periodreportwindows.h"
#include "reports/windows/reportpreview.h"
#include "reports/windows/treprhrsdept.h"
#include "ui/dbedit.h"
#include "ui/dblookupcombo.h"
#include "windowtestsupport.h"

using namespace chronodex;

// The windows of the authorisation, tardiness, hours by department, label and pay ledger
// reports, on the demo installation inside a main window's frame.
class ReportWindowsMoreTest : public QObject {
    Q_OBJECT
private:
    testing::DemoFolder m_demo;
    std::unique_ptr<core::TMasterData> m_md;
    std::unique_ptr<QMainWindow> m_main;
    // Owned by m_main through its parent, so it is a plain pointer and must not be deleted here.
    QMdiArea* m_frame = nullptr;

    // A null preview counts as a failure, so a report that refuses to open is reported by the
    // caller's QVERIFY instead of crashing it. The limit is one minute.
    static bool waitForLayout(reports::ReportPreview* preview) {
        if (!preview)
            return false;
        QSignalSpy ended(preview, &reports::ReportPreview::layoutEnded);
        return preview->layoutDone() || ended.wait(60000);
    }
    // Rewrites the stored record of the selected branch and model, so the selection must be loaded
    // first. The change stays in the demo tables after the test. A failed check leaves only this
    // helper, not the test that called it.
    void setModelAuthorisation(bool asks) {
        db::Table model(m_md->database(), QStringLiteral("Model.DB"));
        QVERIFY(!model.open());
        // findKey answers true when the record is found, unlike the other calls here, which answer
        // something false on success.
        QVERIFY(model.findKey({db::Value(m_md->selection.branch), db::Value(m_md->selection.model)}));
        QVERIFY(!model.edit());
        QVERIFY(!model.setValue(QStringLiteral("CAuthorisation"), asks));
        QVERIFY(!model.post());
    }

private slots:
    void initTestCase() {
        QVERIFY(m_demo.make());
        m_md = std::make_unique<core::TMasterData>(m_demo.aliases);
        QVERIFY(m_md->tablesOpen());
        m_md->loadSelectionFromSystem();
        m_main = std::make_unique<QMainWindow>();
        m_frame = new QMdiArea(m_main.get());
        m_main->setCentralWidget(m_frame);
        m_main->resize(1200, 800);
        // Shown, because later tests use isVisible() to tell whether closing a report window also
        // closed this one.
        m_main->show();
    }
    // Runs after a failed test too, so a window left open by an early return does not stay for the
    // next one.
    void cleanup() { m_frame->closeAllSubWindows(); }

    void authorisationReportSaysWhyItPrintsNothing() {
        // With the model asking for no authorisation, open must give null, add no window and
        // explain itself in the status bar. The same record is then switched over, and the same
        // call must give a preview.
        setModelAuthorisation(false);
        m_md->selection.preview = true;
        QVERIFY(!reports::TReptAuthorisation::open(*m_md, m_frame));
        QVERIFY(m_frame->subWindowList().isEmpty());
        QVERIFY(
            m_main->statusBar()->currentMessage().contains(QStringLiteral("ne demande pas d'autorisation")));

        setModelAuthorisation(true);
        reports::ReportPreview* preview = reports::TReptAuthorisation::open(*m_md, m_frame);
        QVERIFY(waitForLayout(preview));
        QCOMPARE(m_frame->subWindowList().value(0)->windowTitle(), QStringLiteral("Autorisations"));
        QVERIFY(preview->pageView()->page().texts().contains(QStringLiteral("Autorisations")));
    }

    void tardinessReportsOpenOnTheScreen() {
        m_md->selection.preview = true;
        reports::ReportPreview* summary = reports::TReptRetardSum::open(*m_md, m_frame);
        QVERIFY(waitForLayout(summary));
        QVERIFY(
            summary->pageView()->page().texts().contains(QStringLiteral("Rapport des retards - Sommaire")));
        // The summary is still open here, so the two reports share the frame and each is read
        // through its own pointer.
        reports::ReportPreview* detail = reports::TReptRetardDet::open(*m_md, m_frame);
        QVERIFY(waitForLayout(detail));
        QVERIFY(
            detail->pageView()->page().texts().contains(QStringLiteral("Rapport des retards - Détaillé")));
    }

    void hoursByDepartmentEditsTheSystemRecordAndAlwaysPreviews() {
        m_md->selection.preview = false;
        // 0 to 9999, the usual "every department", names no department of the list.
        db::Table& systemRecord = m_md->TblSystem();
        // The range is posted, not just set, so that the stored record really holds 0 and 9999
        // when the window opens.
        QVERIFY(!systemRecord.edit());
        QVERIFY(!systemRecord.setValue(QStringLiteral("Num_dep1"), db::Value(0)));
        QVERIFY(!systemRecord.setValue(QStringLiteral("Num_dep2"), db::Value(9999)));
        QVERIFY(!systemRecord.post());
        auto* w = reports::TReptHrsDept::open(*m_md, m_frame, nullptr);
        QCOMPARE(w->windowTitle(), QStringLiteral("Écran de saisie"));
        QVERIFY(w->kindButton(reports::DepartmentPeriodKind::Weekly)->isChecked());
        QCOMPARE(w->branchList()->count(), 2);
        // The boxes show the first and the last department of that range instead of nothing, and
        // nothing is stored yet.
        QCOMPARE(w->firstDepartment()->currentText(), w->firstDepartment()->itemText(0));
        QCOMPARE(w->lastDepartment()->currentText(),
                 w->lastDepartment()->itemText(w->lastDepartment()->count() - 1));
        // The record being edited already holds 40, the last department, while the row read back
        // from the table below still has 9999. Reading both sides is what shows that opening the
        // window changes only the pending edit.
        QCOMPARE(m_md->TblSystem().value(QStringLiteral("Num_dep2")).toInt(), 40);
        QList<db::Row> stored;
        const db::TableDef* system = nullptr;
        // Reads the stored rows instead of the edited record. It also hands back the table's
        // definition, used below to find a column by its name.
        QVERIFY(
            !reports::readTableRows(m_md->database(), QStringLiteral("System.db"), {}, {}, &stored, &system));
        QCOMPARE(stored.value(0).values.value(system->fieldIndex(QStringLiteral("Num_dep2"))).toInt(), 9999);
        // Choosing a branch opens the department range to every department and posts the record.
        w->branchList()->choose(0);
        QVERIFY(
            !reports::readTableRows(m_md->database(), QStringLiteral("System.db"), {}, {}, &stored, &system));
        // The stored range is now 10 to 40, the first and last department, which proves that the
        // choice of a branch was posted.
        QCOMPARE(stored.value(0).values.value(system->fieldIndex(QStringLiteral("Num_dep1"))).toInt(), 10);
        QCOMPARE(stored.value(0).values.value(system->fieldIndex(QStringLiteral("Num_dep2"))).toInt(), 40);
        // Posting must be followed by a new edit, or the fields filled in next would have no
        // record open to write to.
        QCOMPARE(m_md->TblSystem().state(), db::Table::State::Edit);
        w->firstDate()->setText(m_md->dateFormat().formatDate(QDate(2026, 3, 2)));
        // setText() clears a line edit's modified flag, so it is set again by hand to make the
        // text count as typed.
        w->firstDate()->setModified(true);
        w->periodCount()->setText(QStringLiteral("2"));
        w->periodCount()->setModified(true);
        w->kindButton(reports::DepartmentPeriodKind::Biweekly)->setChecked(true);
        w->OkClick();
        reports::ReportPreview* preview = w->preview();
        QVERIFY(waitForLayout(preview));
        // The number of periods typed in the window ends up in this field of the system record.
        QCOMPARE(m_md->TblSystem().value(QStringLiteral("Sys_counter")).toInt(), 2);
        QList<db::Row> rows;
        QVERIFY(!reports::readTableRows(m_md->database(), QStringLiteral("TmpHrs_dept.db"), {}, {}, &rows));
        QCOMPARE(rows.size(), 8);  // two periods of four departments
        // Two periods of two weeks from 2 March: the first ends on the 15th and the second runs
        // from the 16th to the 29th.
        QCOMPARE(rows.last().values[3].toDate(), QDate(2026, 3, 29));
        QVERIFY(
            preview->pageView()->page().texts().contains(QStringLiteral("Rapport heures par département")));
    }

    void hoursByDepartmentRefusesZeroPeriodsAndStaysOpen() {
        // Created before the window, so that the error raised by OkClick is recorded here and can
        // be counted.
        testing::RecordingPrompts prompts;
        auto* w = reports::TReptHrsDept::open(*m_md, m_frame, nullptr);
        w->periodCount()->setText(QStringLiteral("0"));
        w->periodCount()->setModified(true);
        w->OkClick();
        // A refused entry starts no report and shows a single error, and the window stays so that
        // the number can be corrected.
        QVERIFY(!w->preview());
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY(prompts.errors[0].contains(QStringLiteral("nombre de périodes")));
        QCOMPARE(m_frame->subWindowList().size(), 1);
    }

    void frontLabelsStartAtTheChosenLabel() {
        m_md->selection.preview = true;
        m_md->selection.firstEmployee = 0;
        m_md->selection.lastEmployee = 999999;
        m_md->selection.firstDepartment = 0;
        m_md->selection.lastDepartment = 9999;
        auto* w = reports::TReptAveryFront::open(*m_md, m_frame);
        QCOMPARE(w->windowTitle(), QStringLiteral("Trier"));
        QVERIFY(w->byCard()->isChecked());
        QCOMPARE(w->firstLabel()->value(), 1);
        // Both extra lines start at "Non". Index 1 switches the function on further down, which
        // makes it the first item printed.
        QCOMPARE(w->functionLine()->currentText(), QStringLiteral("Non"));
        QCOMPARE(w->departmentLine()->currentText(), QStringLiteral("Non"));
        // Label 12 is the second of the second column, so a column holds ten: (12 - 1) / 10 gives
        // 1 column across, and the remainder 1 gives one label down.
        w->firstLabel()->setValue(12);
        w->functionLine()->setCurrentIndex(1);
        // Enter in an option prints, as OK does.
        QTest::keyClick(w->firstLabel(), Qt::Key_Return);
        reports::ReportPreview* preview = w->preview();
        QVERIFY(waitForLayout(preview));
        const reports::Page page = preview->pageView()->page();
        QVERIFY(!page.items.isEmpty());
        // The function on the top line of the second label of the second column.
        QVERIFY(qAbs(page.items.first().rect.left() - 74.676) < 0.1);
        // The sum is 41.54, of which 25.4 is the step down to the second label. The 0.1 leaves
        // room for rounding.
        QVERIFY(qAbs(page.items.first().rect.top() - (12.7 + 25.4 + 3.44)) < 0.1);

        auto* back = reports::TReptAveryBack::open(*m_md, m_frame);
        // The back labels do not offer these two lines, and their accessors give null, so code
        // shared with the front window has to check before using them.
        QVERIFY(!back->functionLine());
        QVERIFY(!back->departmentLine());
    }

    // The report windows are child windows of the main window's frame: closing one (OK, Annuler,
    // Escape, the preview's Escape) closed the main window, which ends the program.
    void closingAReportWindowLeavesTheMainWindowOpen() {
        auto* dialog = reports::TReptHrsDept::open(*m_md, m_frame, nullptr);
        // The button is found by its object name, not its text, so renaming the object would make
        // findChild return null.
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
        // The window may leave the list only once the event loop has run, hence the repeated check
        // here and after the other closings.
        QTRY_VERIFY(m_frame->subWindowList().isEmpty());
        QVERIFY(m_main->isVisible());
        // Escape in a field answers "Annuler", as in a dialog.
        dialog = reports::TReptHrsDept::open(*m_md, m_frame, nullptr);
        QTest::keyClick(dialog->periodCount(), Qt::Key_Escape);
        QTRY_VERIFY(m_frame->subWindowList().isEmpty());
        QVERIFY(m_main->isVisible());

        m_md->selection.preview = true;
        auto* labels = reports::TReptAveryBack::open(*m_md, m_frame);
        labels->OkClick();
        // Taken right after OkClick: the option window goes away once events are handled, so
        // labels must not be used after the wait below.
        reports::ReportPreview* preview = labels->preview();
        QVERIFY(waitForLayout(preview));
        QVERIFY(m_main->isVisible());
        // One window is left, the preview; the option window has closed itself. Escape in the
        // preview then empties the frame, and the main window must still be there.
        QTRY_COMPARE(m_frame->subWindowList().size(), 1);
        QTest::keyClick(preview, Qt::Key_Escape);
        QTRY_VERIFY(m_frame->subWindowList().isEmpty());
        QVERIFY(m_main->isVisible());
    }

    void payLedgerWithoutPreviewWritesTheTextFile() {
        const QString file = m_demo.dir.filePath(QStringLiteral("ledger.txt"));
        QSettings settings(m_demo.aliases.settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Export/PayLedgerFile"), file);
        // Writes the setting to the ini file at once, so that the report finds it when it reads
        // the file through a settings object of its own.
        settings.sync();
        m_md->selection.preview = false;
        // Without preview the report goes straight to the file: open returns null, and the status
        // bar gives the path.
        QVERIFY(!reports::TReptPayLedger::open(*m_md, m_frame));
        QVERIFY(QFile::exists(file));
        QVERIFY(m_main->statusBar()->currentMessage().contains(file));

        m_md->selection.preview = true;
        reports::ReportPreview* preview = reports::TReptPayLedger::open(*m_md, m_frame);
        QVERIFY(waitForLayout(preview));
        QCOMPARE(m_frame->subWindowList().value(0)->windowTitle(), QStringLiteral("Pay Ledger"));
    }

    void acombaWithPreviewShowsTheReportAndWritesTheFileOnlyWhenPrintedToIt() {
        const auto folder = exporting::exportFolderOfAlias(m_demo.aliases);
        // Checked before the folder is dereferenced on the next line. The file name is appended as
        // it is, so the folder must end with its separator.
        QVERIFY(folder);
        const QString file = *folder + QStringLiteral("PIMPORT.001");
        // A file left by an earlier export would break the check that the preview alone writes
        // nothing.
        QFile::remove(file);
        // A reference to the shared selection, not a copy: these values are what the report reads,
        // and they stay set afterwards.
        db::PeriodChoice& s = m_md->selection;
        s.branch = 1;
        s.firstDate = QDate(2031, 3, 3);
        s.lastDate = QDate(2031, 3, 9);
        s.firstEmployee = 0;
        s.lastEmployee = 999999;
        s.firstDepartment = 0;
        s.lastDepartment = 9999;
        s.preview = true;
        // One punch for each of two employees, with hours of different length, 7.5 and 40.5, to
        // show the padding. The exact lists compared below hold only if the chosen week contains
        // no other punches.
        for (const auto& [employee, hours] : {std::pair{9001, 7.5}, {9002, 40.5}}) {
            db::Table punch(m_md->database(), QStringLiteral("punch.DB"));
            QVERIFY(!punch.open());
            QVERIFY(!punch.append());
            for (const auto& [field, value] : QList<std::pair<QString, db::Value>>{
                     {"Num_succ", 1}, {"Date_trav", s.firstDate}, {"Succ_rsp", 1}, {"Num_emp", employee},
                     {"Num_dep", 10}, {"Modele", "JOUR"}, {"CExclure", false}, {"Hrs_trav", hours}})
                QVERIFY(!punch.setValue(field, value));
            QVERIFY(!punch.post());
        }
        reports::ReportPreview* preview = reports::TReptExportAcomba::open(*m_md, m_frame);
        QVERIFY(waitForLayout(preview));
        QCOMPARE(m_frame->subWindowList().value(0)->windowTitle(),
                 QStringLiteral("Exporter données au système Acomba"));
        // Showing the preview must not export anything; the file may appear only after the button
        // is clicked.
        QVERIFY(!QFile::exists(file));

        // The preview shows the file's lines: per employee "P" with the number and department,
        // then "M" with the hours.
        QStringList employees, amounts;
        // Reads the pages from the store, not from the view, which shows one page at a time, so
        // lines on later pages count too.
        for (int i = 0; i < preview->pageCount(); ++i) {
            const QStringList lines = preview->store().page(i).readingLines();
            employees << lines.filter(QRegularExpression(QStringLiteral("^P\t")));
            amounts << lines.filter(QRegularExpression(QStringLiteral("^M\t")));
        }
        QCOMPARE(employees, QStringList({"P\t9001\t10", "P\t9002\t10"}));
        QCOMPARE(amounts.size(), employees.size());
        // Hours are padded with zeros to eight characters with two decimals: 40.5 becomes
        // 00040.50.
        QVERIFY(amounts.last().startsWith(QStringLiteral("M\t00040.50\t00000.00")));

        QPushButton* toFile = nullptr;
        for (QPushButton* b : preview->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Imprimer dans un fichier &texte..."))
                toFile = b;
        // Stays null if no button has that exact text, ampersand and dots included, so it is
        // checked before use.
        QVERIFY(toFile);
        QVERIFY(toFile->isEnabled());
        toFile->click();
        QVERIFY(QFile::exists(file));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The file ends its lines with CR LF; splitting on LF alone would leave a CR at the end of
        // each line.
        const QStringList fileLines = QString::fromLatin1(written.readAll()).split(QStringLiteral("\r\n"));
        // No tab after the M here, unlike on the screen: the file sets its fields side by side at
        // fixed widths.
        const QStringList fileAmounts = fileLines.filter(QRegularExpression(QStringLiteral("^M")));
        QCOMPARE(fileAmounts.size(), amounts.size());
        // The same hours: "M\t00040.50\t00000.00..." on the screen, "M00040.5000000.00..." in the file.
        QCOMPARE(fileAmounts.first().mid(1, 8), amounts.first().section(QLatin1Char('\t'), 1, 1));
        QVERIFY(m_main->statusBar()->currentMessage().contains(file));
    }
};

QTEST_MAIN(ReportWindowsMoreTest)
#include "reportwindows_more_test.moc"
