/*
 * Drives the import window with clicks and key presses and compares what it shows with what
 * reaches the database. The cases write small punch files into a temporary Archive folder, hand
 * them to the window and, where they import, wait for importEnded before looking at lists, labels,
 * Import.DB, Reject.dat or the journal. One database and one working folder serve the whole run,
 * so rows of an earlier case are still there in a later one. Cases that count rows therefore
 * import under a branch number of their own: 41, 42 and 43.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "../support/windowtestsupport.h"
#include "core/masterdata.h"
#include "db/table.h"
#include "import/windows/tformimportdatafile.h"
#include "tables/journal.h"

using namespace chronodex;
using import::TFormImportDataFile;

namespace {

// Builds one record, ended by CR LF. The placeholders follow the order of the arg calls, not their
// place in the text: the card is the second argument but the eighth field. line(41, 1002,
// "030305", "0805") begins "@","001","41","030305","0805","0","0","1002". The date is written
// year, month, day; the window shows it as 05/03/03.
QByteArray line(int branch, int card, const char* date, const char* time) {
    return QStringLiteral(R"("@","001","%1","%3","%4","0","0","%2","0","","0","","","")")
               .arg(branch)
               .arg(card)
               .arg(QLatin1String(date), QLatin1String(time))
               .toLatin1() +
           "\r\n";
}

QStringList items(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

}  // namespace

class TFormImportDataFileTest : public QObject {
    Q_OBJECT
private:
    testing::DemoFolder m_demo;
    // Current folder during the run: the Archive files are written in it and Reject.dat is looked
    // for in it.
    QTemporaryDir m_work;
    // Built from the aliases of m_demo; members are destroyed in reverse order, so this one goes
    // first.
    std::unique_ptr<core::TMasterData> m_md;
    QString m_previous;

    // Gives the full path, as the window lists it. A name used again replaces the earlier file,
    // and the QFile closes on return, so the content is written out before a window reads it.
    QString archiveFile(const QString& name, const QByteArrayList& lines) {
        QDir().mkpath(m_work.filePath("Archive"));
        const QString path = m_work.filePath("Archive/" + name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        for (const QByteArray& l : lines)
            file.write(l);
        return path;
    }

    // Counts the rows of one branch; -1, which no expected count equals, when the table cannot be
    // opened or filtered.
    int importRows(int branch) {
        db::Table t(m_md->database(), "Import.DB");
        if (t.open() || t.setFilter(db::Condition::eq("Num_succ", branch)))
            return -1;
        return static_cast<int>(t.recordCount());
    }

    // The spy is set up before the click so that no signal is missed. False means that the import
    // reported failure or that nothing came within 20 seconds; wait is tested first because
    // first() needs a recorded signal.
    bool importAndWait(TFormImportDataFile& w, int row) {
        w.showFile(row);
        QSignalSpy ended(&w, &TFormImportDataFile::importEnded);
        QTest::mouseClick(w.Button1(), Qt::LeftButton);
        return ended.wait(20000) && ended.first().first().toBool();
    }

private slots:
    // Qt Test runs this once, before the cases. The old folder is noted before the change, so that
    // cleanupTestCase can leave m_work before it is removed.
    void initTestCase() {
        QVERIFY(m_demo.make());
        m_md = std::make_unique<core::TMasterData>(m_demo.aliases);
        QVERIFY(m_md->tablesOpen());
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_work.path());
    }
    void cleanupTestCase() { QDir::setCurrent(m_previous); }

    void showsAFileWithItsFirstAndLastPunch() {
        const QString path = archiveFile("31-200335-97.dat",
                                         {line(3, 1001, "030305", "0800"), line(3, 1002, "030306", "1745")});
        TFormImportDataFile w(*m_md);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Importer des données"));
        QVERIFY(w.textView()->isHidden());
        QVERIFY(w.Button1()->isHidden() && w.Button2()->isHidden());
        w.addFiles({path});
        w.showFile(0);
        QVERIFY(!w.textView()->isHidden());
        QCOMPARE(w.Button1()->text(), QStringLiteral("Importer"));
        QCOMPARE(w.Button2()->text(), QStringLiteral("Annuler"));
        QVERIFY(w.textView()->toPlainText().contains("\"1002\""));
        QCOMPARE(w.firstLabel()->text(), QStringLiteral("05/03/03 @ 08:00"));
        QCOMPARE(w.lastLabel()->text(), QStringLiteral("06/03/03 @ 17:45"));
        QCOMPARE(w.Label2()->text(), QStringLiteral("2"));
    }

    void importsTwoArchiveFilesAndRejectsTheDuplicate() {
        // The second file repeats the 08:05 punch of card 1002, so one of its two lines is stored
        // and one rejected: 2 + 1 = 3 rows for branch 41.
        const QString first = archiveFile(
            "41-200335-98.dat", {line(41, 1001, "030305", "0800"), line(41, 1002, "030305", "0805")});
        const QString second = archiveFile(
            "41-200336-98.dat", {line(41, 1002, "030305", "0805"), line(41, 1003, "030306", "0900")});
        // The number of lines is checked below for the whole file, so rejects of an earlier import
        // must not be in it.
        QFile::remove(QDir::current().filePath("Reject.dat"));
        TFormImportDataFile w(*m_md);
        w.show();
        // Given out of order and with one file twice; the list must show each path once, sorted.
        w.addFiles({second, first, first});
        QCOMPARE(items(w.ListBox1()), (QStringList{first, second}));

        QVERIFY(importAndWait(w, 0));
        QCOMPARE(items(w.ListBox1()), QStringList{second});
        QCOMPARE(items(w.ListBox2()), QStringList{first + " (2 poinçons importés) (0 poinçons rejetés)"});
        // Row 0 again: the imported file has left the list and the second one has moved up.
        QVERIFY(importAndWait(w, 0));
        QVERIFY(items(w.ListBox1()).isEmpty());
        QCOMPARE(items(w.ListBox2()).last(), second + " (1 poinçons importés) (1 poinçons rejetés)");
        QCOMPARE(importRows(41), 3);
        QFile reject(QDir::current().filePath("Reject.dat"));
        QVERIFY(reject.open(QIODevice::ReadOnly));
        const QList<QByteArray> rejected = reject.readAll().split('\n');
        QCOMPARE(rejected.size(), 2);  // one line and the end after it
        QVERIFY2(rejected.first().startsWith("41  1002  05"), rejected.first().constData());
        // Each import of the window is one entry, after the import's own commits.
        QList<tables::JournalEntry> entries;
        QVERIFY(
            !tables::Journal::read(m_md->database(), {.operation = QStringLiteral("Importation")}, &entries));
        // Other cases may have written to the same journal, so the entries are counted back from
        // the end.
        QVERIFY(entries.size() >= 2);
        const tables::JournalEntry& last = entries.last();
        QCOMPARE(last.count, 1);
        QCOMPARE(last.changes.size(), 1);
        QCOMPARE(last.changes.first().field, QStringLiteral("41-200336-98.dat"));
        QCOMPARE(last.changes.first().after, QStringLiteral("1 enregistrés, 1 refusés"));
        QCOMPARE(entries[entries.size() - 2].count, 2);
    }

    // A batch walked by keyboard: each file is chosen in the list and imported; the imported list
    // names that file with its own counts, the counts stay on screen, and the last file of the
    // batch is imported like the others.
    void aBatchChosenInTheListImportsEveryFileUnderItsOwnName() {
        const QStringList files = {archiveFile("43-200335-91.dat", {line(43, 1001, "030305", "0800"),
                                                                    line(43, 1002, "030305", "0805")}),
                                   archiveFile("43-200336-91.dat", {line(43, 1003, "030306", "0900")}),
                                   archiveFile("43-200337-91.dat", {line(43, 1004, "030307", "0700"),
                                                                    line(43, 1005, "030307", "0701"),
                                                                    line(43, 1006, "030307", "0702")})};
        const int counts[] = {2, 1, 3};
        TFormImportDataFile w(*m_md);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.addFiles(files);
        for (int i = 0; i < 3; ++i) {
            w.ListBox1()->setFocus();
            QTest::keyClick(w.ListBox1(), Qt::Key_Down);  // the first file left
            QVERIFY(!w.textView()->isHidden());
            QVERIFY(!w.Button1()->isHidden());
            QCOMPARE(w.Label2()->text(), QString::number(counts[i]));
            QSignalSpy ended(&w, &TFormImportDataFile::importEnded);
            QTest::mouseClick(w.Button1(), Qt::LeftButton);
            QVERIFY(ended.wait(20000));
            QVERIFY(ended.first().first().toBool());
            // After turn i the list holds the files from i + 1 on; after the last turn it is
            // empty.
            QCOMPARE(items(w.ListBox1()), files.mid(i + 1));
            QCOMPARE(items(w.ListBox2()).last(),
                     QStringLiteral("%1 (%2 poinçons importés) (0 poinçons rejetés)")
                         .arg(files[i])
                         .arg(counts[i]));
            // Label2 changes its meaning: before the import it gives the punches in the file,
            // afterwards the rejected ones.
            QCOMPARE(w.Label1()->text(), QStringLiteral("%1 poinçons importés").arg(counts[i]));
            QCOMPARE(w.Label2()->text(), QStringLiteral("0 poinçons rejetés"));
        }
        QCOMPARE(w.ListBox2()->count(), 3);
        QCOMPARE(importRows(43), 6);
    }

    // An import that stopped part-way used to leave only a log line.
    void importStoppedPartWaySaysWhereInTheWindow() {
        testing::RecordingPrompts prompts;
        // The second record breaks off after three fields, while the first is complete and stays
        // stored.
        const QString path =
            archiveFile("42-200335-99.dat", {line(42, 1001, "030305", "0800"), "\"@\",\"001\",\"42\"\r\n"});
        TFormImportDataFile w(*m_md);
        w.show();
        w.addFiles({path});
        QVERIFY(!importAndWait(w, 0));
        QCOMPARE(items(w.ListBox1()), QStringList{path});
        QVERIFY(w.ListBox2()->count() == 0);
        QVERIFY(!w.problemLabel()->isHidden());
        QVERIFY2(w.problemLabel()->text().contains(path + ", ligne 2"), qPrintable(w.problemLabel()->text()));
        QCOMPARE(prompts.errors.size(), 1);
        QCOMPARE(w.Label1()->text(), QStringLiteral("1 poinçons importés"));
        QCOMPARE(importRows(42), 1);
    }

    void fileDialogStartsInTheArchiveFoldersAndCancelOpensNothing() {
        QStringList foldersOffered;
        // The chooser belongs to the class, not to a window, and refers to locals of this
        // function, so it is cleared further down before they go.
        TFormImportDataFile::setFileChooser([&](QWidget*, const QStringList& folders) {
            foldersOffered = folders;
            return QStringList();
        });
        QMdiArea frame;
        QVERIFY(QDir().mkpath(m_md->DataFolder + "/Archive"));
        QVERIFY(QDir().mkpath(m_work.filePath("Archive")));
        QVERIFY(TFormImportDataFile::open(*m_md, &frame) == nullptr);
        QCOMPARE(foldersOffered.size(), 2);
        // Canonical paths are compared because a temporary folder can be reached through a
        // symbolic link.
        QCOMPARE(QDir(foldersOffered.at(0)).canonicalPath(),
                 QDir(m_md->DataFolder + "/Archive").canonicalPath());
        QCOMPARE(QDir(foldersOffered.at(1)).canonicalPath(),
                 QDir(m_work.filePath("Archive")).canonicalPath());
        QVERIFY(frame.subWindowList().isEmpty());

        const QString path = archiveFile("43-200335-99.dat", {line(43, 1001, "030305", "0800")});
        TFormImportDataFile::setFileChooser([&](QWidget*, const QStringList&) { return QStringList{path}; });
        TFormImportDataFile* w = TFormImportDataFile::open(*m_md, &frame);
        QVERIFY(w);
        QCOMPARE(items(w->ListBox1()), QStringList{path});
        QCOMPARE(frame.subWindowList().size(), 1);
        TFormImportDataFile::setFileChooser({});

        // "Annuler" closes the child window with its frame: no empty frame stays behind.
        w->showFile(0);
        // The frame is never shown, so isVisible would give false; isVisibleTo asks only about the
        // button within its window.
        QVERIFY(w->Button2()->isVisibleTo(w));
        QTest::mouseClick(w->Button2(), Qt::LeftButton);
        // No event loop runs here, so the deferred deletion is carried out by hand before the
        // frame is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(frame.subWindowList().isEmpty());
    }
};

QTEST_MAIN(TFormImportDataFileTest)
#include "tformimportdatafile_test.moc"
