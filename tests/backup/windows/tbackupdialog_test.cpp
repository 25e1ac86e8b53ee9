/*
 * Drives the backup and restore window with clicks and keys on real files in one temporary folder,
 * and checks its controls, its prompts and the closing and reopening of the shared tables. The
 * tests run in the order they are declared and share that folder: initTestCase fills it, and
 * Plain.bck, written by one test, is restored by two later ones, which therefore cannot run alone.
 * Runs go on in a worker, so a test clicks, waits for runFinished and only then reads the outcome.
 * Prompts go to an Answers object instead of the screen, since a message box would block the test.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include "backup/windows/archivedetails.h"
#include "backup/windows/tbackupdialog.h"
#include "ui/prompts.h"

using namespace chronodex;
using namespace chronodex::backup;

namespace {

// Answers every prompt and keeps what was asked.
class Answers : public ui::PromptHandler {
public:
    // Installs itself and keeps the handler it replaces, which the destructor puts back. In the
    // tests it is declared before the dialog, so it is destroyed after it and the dialog does not
    // outlive its handler.
    Answers() { m_previous = ui::setPromptHandler(this); }
    ~Answers() override { ui::setPromptHandler(m_previous); }
    void information(QWidget*, const QString&, const QString& text) override { infos << text; }
    void error(QWidget*, const QString&, const QString& text) override { errors << text; }
    // Returns whatever the test put in answer beforehand; it starts as false, which is a No.
    bool question(QWidget*, const QString&, const QString& text) override {
        questions << text;
        return answer;
    }
    bool answer = false;
    QStringList infos, errors, questions;

private:
    ui::PromptHandler* m_previous;
};

// Stands in for the program's open tables and only counts the calls. One object serves the whole
// run and is not reset, so tests note the counts before a click and compare with one more.
class CountingTables : public backup::SharedTables {
public:
    void closeTables() override { ++closed; }
    QString reopenTables() override {
        ++reopened;
        return {};
    }
    int closed = 0;
    int reopened = 0;
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // QVERIFY returns from this helper only: the test is marked as failed, but the caller carries
    // on with its next line.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Noise does not compress, so even at the strongest setting the backup has all of it to write. The
// fixed seed keeps the data the same on each run.
QByteArray noise(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator rng(7);
    for (char& c : bytes)
        c = char(rng.generate());
    return bytes;
}

}  // namespace

class TBackupDialogTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    CountingTables m_tables;

    QString data() const { return m_dir.filePath("data"); }
    QString archives() const { return m_dir.filePath("archives"); }

    // The dialog gets a plain pointer to m_tables, which belongs to the test object and so
    // outlives each dialog made here. The date format is fixed, so that expected texts do not
    // depend on the machine's locale. The window is shown because the tests send it real clicks.
    std::unique_ptr<backup::TBackupDialog> makeDialog(const QString& folder) {
        backup::TBackupDialog::Options options;
        options.tables = &m_tables;
        options.startFolder = archives();
        options.shortDate = [](const QDate& d) { return d.toString("dd-MM-yy"); };
        auto w = std::make_unique<backup::TBackupDialog>(folder, options);
        w->show();
        return w;
    }

private slots:
    void initTestCase() {
        QVERIFY(QDir().mkpath(data()));
        QVERIFY(QDir().mkpath(archives()));
        writeFile(QDir(data()).filePath("card.txt"), "cards");
        // 24 << 20 is 25,165,824 bytes, enough to keep a backup busy while a test clicks the stop
        // button.
        writeFile(QDir(data()).filePath("big.bin"), noise(24 << 20));
    }

    // These are the settings before any click. Two of them, the file list and the compression
    // level, are different after a backup, which the backup test further down checks.
    void opensWithTheEngineSettingsAndControlStates() {
        auto w = makeDialog(data());
        QCOMPARE(w->windowTitle(), QStringLiteral("Système de sauvegarde QTA"));
        QCOMPARE(w->Label2->text(), QDir::toNativeSeparators(data() + "/*.*"));
        QCOMPARE(w->engine().BackupMode(), bmIncremental);
        QCOMPARE(w->engine().CompressionLevel(), clFastest);
        QVERIFY(w->engine().SetArchiveFlag());
        QVERIFY(!w->engine().SaveFileID());
        QCOMPARE(w->engine().MaxSize(), 0);
        QVERIFY(w->rbOrigpath->isChecked());
        QVERIFY(!w->EdPath->isEnabled());
        QVERIFY(!w->RestorePathButton->isEnabled());
        QVERIFY(!w->CbFullPath->isEnabled());
        QVERIFY(!w->RestoreBitBtn->isEnabled());
        // isHidden asks whether the bar itself was hidden. isVisible would also be false merely
        // because the bar lies on a tab that is not in front.
        QVERIFY(w->ProgressBar1->isHidden());
        // "Autre chemin" enables the path, the browse button and the full-path box.
        w->rbOtherPath->setChecked(true);
        QVERIFY(w->EdPath->isEnabled());
        QVERIFY(w->RestorePathButton->isEnabled());
        QVERIFY(w->CbFullPath->isEnabled());
    }

    // Inside the main program's frame every way out closes the window and frees it, before any
    // backup too; the frame is then free to close.
    void closesInsideTheFrame_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Quitter of the backup tab") << "backupQuit";
        QTest::newRow("Quitter of the restore tab") << "restoreQuit";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("the frame closes its windows") << "frame";
    }
    void closesInsideTheFrame() {
        QFETCH(QString, how);
        QMdiArea frame;
        frame.show();
        backup::TBackupDialog::Options options;
        options.tables = &m_tables;
        options.startFolder = archives();
        options.shortDate = [](const QDate& d) { return d.toString("dd-MM-yy"); };
        backup::TBackupDialog::open(data(), options, &frame);
        QCOMPARE(frame.subWindowList().size(), 1);
        // A QPointer turns null when its object is deleted, which is how the end of the test tells
        // a window that was freed from one that was only closed.
        QPointer<QMdiSubWindow> sub = frame.subWindowList().first();
        auto* w = qobject_cast<backup::TBackupDialog*>(sub->widget());
        QVERIFY(w);
        if (how == "backupQuit") {
            QTest::mouseClick(w->CancelBitBtn, Qt::LeftButton);
        } else if (how == "restoreQuit") {
            // The restore tab has to be in front before its button can be clicked as a user would.
            w->Tabs->setCurrentIndex(1);
            QTest::mouseClick(w->CancelRestoreBitBtn, Qt::LeftButton);
        } else if (how == "escape") {
            w->BackupBitBtn->setFocus();
            // The key goes to a button and not to the window, so the test also covers its way up
            // from the control that has the focus.
            QTest::keyClick(w->BackupBitBtn, Qt::Key_Escape);
        } else {
            frame.closeAllSubWindows();
        }
        // An object given to deleteLater is freed only by an event loop, and none runs in this
        // test. Delivering the pending deletions by hand is what lets the next checks see the
        // window gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(sub.isNull());
        QVERIFY(frame.subWindowList().isEmpty());
    }

    // An empty data folder leaves nothing to save, so the backup button is off, and the label
    // still names QTA to say what is missing.
    void withoutTheAliasTheBackupIsDisabled() {
        auto w = makeDialog(QString());
        QVERIFY(!w->BackupBitBtn->isEnabled());
        QVERIFY(w->Label2->text().contains("QTA"));
    }

    void archiveDetails_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("memo");
        QTest::newRow("no file-ID list")
            << QStringList() << QStringList{"Pas d''autre information disponible !"};
        // The number before the equals sign is a packed DOS date and time, the one after it the
        // size. 1569652736 is 23951 * 65536, so the time half is zero, and 23951 = 46 * 512 + 12 *
        // 32 + 15: year 1980 + 46 = 2026, month 12, day 15, shown as 15-12-26.
        QTest::newRow("one file") << QStringList{"c:\\data\\card.db\t1569652736=2048"}
                                  << QStringList{"c:\\data\\card.db from 15-12-26, 2048 bytes"};
    }
    void archiveDetails() {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, memo);
        const auto d = backup::archiveDetails("Chronodex", 1, 2048, lines,
                                              [](const QDate& d) { return d.toString("dd-MM-yy"); });
        // The size is given in bytes and shown in units of 1024: 2048 becomes 2 KB.
        QCOMPARE(d.content, QStringLiteral("1 files, 2 KB total"));
        QCOMPARE(d.memo, memo);
        // Without a title the content line stays empty, whatever the number and size of the files.
        QVERIFY(backup::archiveDetails(QString(), 1, 2048, lines, {}).content.isEmpty());
    }

    void backupRunsOnAWorkerAndNoToTheStopQuestionLetsItGoOn() {
        Answers answers;
        answers.answer = false;
        auto w = makeDialog(data());
        const QString archive = QDir(archives()).filePath("Chronodex.bck");
        QString proposed;
        // Takes the place of the file dialog: it records the name the window proposes and returns
        // the path to write to.
        w->setSaveNameChooser([&](const QString& p) {
            proposed = p;
            return archive;
        });
        // The spy has to exist before the click, or a signal sent early would be missed.
        QSignalSpy finished(w.get(), &backup::TBackupDialog::runFinished);
        const QDate before = QDate::currentDate();
        QTest::mouseClick(w->BackupBitBtn, Qt::LeftButton);
        // The click has already returned while the run goes on, which shows that the work is not
        // done in the window's own thread. During a run the quit button serves to stop it, hence
        // its new label.
        QVERIFY(w->isRunning());
        QCOMPARE(w->CancelBitBtn->text(), QStringLiteral("Annuler"));
        QVERIFY(!w->BackupBitBtn->isEnabled());
        QTest::mouseClick(w->CancelBitBtn, Qt::LeftButton);
        QCOMPARE(answers.questions, QStringList{"Voulez-vous arrêter la sauvegarde ?"});
        // Waiting here also runs the event loop, without which the worker's signals would not
        // reach the window.
        QVERIFY(finished.wait(120000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(answers.infos.last(), QStringLiteral("La sauvegarde est un succès"));
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("Chronodex.bck"));
        QCOMPARE(w->CancelBitBtn->text(), QStringLiteral("Quitter"));
        QVERIFY(w->BackupBitBtn->isEnabled());
        QVERIFY(w->ProgressBar1->isHidden());
        // The title takes the date of the click: the date before it, or after it past midnight.
        const QString title = w->engine().BackupTitle();
        QVERIFY2(title.startsWith("Chronodex " + before.toString("dd-MM-yy")) ||
                     title.startsWith("Chronodex " + QDate::currentDate().toString("dd-MM-yy")),
                 qPrintable(title));
        // The click itself turned on the file list and the strongest compression; the window
        // opened with neither.
        QVERIFY(w->engine().SaveFileID());
        QCOMPARE(w->engine().CompressionLevel(), clMax);
    }

    void yesToTheStopQuestionStopsTheBackup() {
        Answers answers;
        answers.answer = true;
        auto w = makeDialog(data());
        w->setSaveNameChooser([&](const QString&) { return QDir(archives()).filePath("Stopped.bck"); });
        // The backup waits at its first progress report until the clerk has answered, so that it
        // cannot be over before the stop is asked for, however fast the machine.
        QSemaphore answered;
        // The dialog's own handler is kept and called from the new one, because it is the one that
        // passes the clerk's wish to stop on to the engine through cont. It has to be replaced
        // before the click that starts the worker.
        const TProgressEvent dialogsOwn = w->engine().onProgress();
        w->engine().setOnProgress(
            [&](TBackupFile* engine, const QString& file, TPercentage percent, bool& cont) {
                // The semaphore starts at zero, so the first report blocks until the test releases
                // it. Giving the permit straight back leaves the count at one, and later reports
                // pass without waiting.
                answered.acquire();
                answered.release();
                dialogsOwn(engine, file, percent, cont);
            });
        QSignalSpy finished(w.get(), &backup::TBackupDialog::runFinished);
        QTest::mouseClick(w->BackupBitBtn, Qt::LeftButton);
        QTest::mouseClick(w->CancelBitBtn, Qt::LeftButton);
        // Comes after the click on the stop button, whose question is answered Yes before the
        // click returns. Released earlier, the backup might finish first; never released, the
        // worker would hang.
        answered.release();
        QVERIFY(finished.wait(120000));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(answers.errors.last(), QStringLiteral("Erreur de sauvegarde"));
    }

    void anArchiveWithoutFileIdListSaysSo() {
        TBackupFile engine;
        engine.setBackupTitle("Sans liste");
        // With the list off, the archive can still be opened and restored, but the window has no
        // file names to show. The archive is kept for the two tests that follow.
        engine.setSaveFileID(false);
        QVERIFY(engine.Backup({QDir(data()).filePath("card.txt")}, QDir(archives()).filePath("Plain.bck")));
        auto w = makeDialog(data());
        w->showFolder(archives());
        QVERIFY(w->selectArchive("Plain.bck"));
        QCOMPARE(w->ArchiveTitleEdit->text(), QStringLiteral("Sans liste"));
        QCOMPARE(w->MeFiles->toPlainText(), QStringLiteral("Pas d''autre information disponible !"));
        QVERIFY(w->RestoreBitBtn->isEnabled());
    }

    void otherPathLeftEmptyRestoresNothingAndReopensTheTables() {
        Answers answers;
        auto w = makeDialog(data());
        w->showFolder(archives());
        QVERIFY(w->selectArchive("Plain.bck"));
        w->rbOtherPath->setChecked(true);
        // Blanks alone must count as no path at all; taken literally they would name a folder.
        w->EdPath->setText("   ");
        const int closed = m_tables.closed, reopened = m_tables.reopened;
        // The archive holds "cards", so any restore to the original place would show in this file.
        writeFile(QDir(data()).filePath("card.txt"), "changed");
        QTest::mouseClick(w->RestoreBitBtn, Qt::LeftButton);
        QCOMPARE(answers.infos, QStringList{"Entrer le chemin pour la sauvegarde"});
        // The click ends in a message and starts no worker, so the results can be read at once
        // without waiting for runFinished.
        QVERIFY(!w->isRunning());
        QFile card(QDir(data()).filePath("card.txt"));
        QVERIFY(card.open(QIODevice::ReadOnly));
        QCOMPARE(card.readAll(), QByteArray("changed"));
        // The tables are closed before the path is looked at, so giving up must open them again:
        // each count goes up by exactly one.
        QCOMPARE(m_tables.closed, closed + 1);
        QCOMPARE(m_tables.reopened, reopened + 1);
        // Puts the first content back, since later tests share this folder.
        writeFile(QDir(data()).filePath("card.txt"), "cards");
    }

    void restoreIntoAnotherFolderThenTheTablesAreOpenAgain() {
        Answers answers;
        auto w = makeDialog(data());
        w->showFolder(archives());
        QVERIFY(w->selectArchive("Plain.bck"));
        const QString target = m_dir.filePath("elsewhere");
        QVERIFY(QDir().mkpath(target));
        w->rbOtherPath->setChecked(true);
        w->EdPath->setText(target);
        const int reopened = m_tables.reopened;
        QSignalSpy finished(w.get(), &backup::TBackupDialog::runFinished);
        QTest::mouseClick(w->RestoreBitBtn, Qt::LeftButton);
        QVERIFY(finished.wait(60000));
        QCOMPARE(answers.infos.last(), QStringLiteral("La restauration est un succès"));
        // The full-path box was left alone, so the file lands directly in the chosen folder
        // without its stored folders.
        QVERIFY(QFile::exists(QDir(target).filePath("card.txt")));
        // Read right after runFinished, so the tables must be open again by the time that signal
        // is sent.
        QCOMPARE(m_tables.reopened, reopened + 1);
        QCOMPARE(w->CancelRestoreBitBtn->text(), QStringLiteral("Quitter"));
    }

    // An archive of a server store holds its tables under a bare name: restored to the stored
    // paths it goes nowhere, which is no success, and the clerk is told how to restore it.
    void tablesOfAServerStoreLeftOutAreNoSuccess() {
        Answers answers;
        // Writes the number in little-endian order on every machine, as the archive's layout wants
        // it.
        const auto i32 = [](qint32 v) {
            char bytes[4];
            qToLittleEndian(v, bytes);
            return QByteArray(bytes, 4);
        };
        const QByteArray name("chronodex.sqlite"), content("tables"), title("Serveur");
        // Built by hand in the order the engine reads: title with its length, total size, number
        // of files, then the entry's name with its length, its packed date, a four-byte mark and
        // the data. A negative length means that the bytes follow as they are, here -6 for
        // "tables". The two zeros close the entry and the archive. The mark is given with its
        // length of 4 because its last byte is zero.
        writeFile(QDir(archives()).filePath("Server.bck"),
                  i32(qint32(title.size())) + title + i32(qint32(content.size())) + i32(1) +
                      i32(qint32(name.size())) + name + i32(0x5a8f0000) + QByteArray("EC2\0", 4) +
                      i32(-qint32(content.size())) + content + i32(0) + i32(0));
        auto w = makeDialog(data());
        w->showFolder(archives());
        QVERIFY(w->selectArchive("Server.bck"));
        QSignalSpy finished(w.get(), &backup::TBackupDialog::runFinished);
        QTest::mouseClick(w->RestoreBitBtn, Qt::LeftButton);
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(answers.errors.last(), QStringLiteral("Erreur de restauration"));
        // Two errors are expected, the reason and then the general message. This check also keeps
        // the index below from going negative.
        QVERIFY(answers.errors.size() >= 2);
        const QString why = answers.errors.at(answers.errors.size() - 2);
        QVERIFY2(why.contains("chronodex.sqlite : ce sont les tables d'une base de données sur serveur"),
                 qPrintable(why));
        QVERIFY(why.contains("Autre chemin"));
    }

    void aFailedRestoreReopensTheTablesToo() {
        Answers answers;
        // The header is complete: a title of 5 letters, 16 bytes in all, 1 file. The size of 20
        // drops the last byte of the number that follows, so the archive ends inside its first
        // entry. The window can therefore still select it, and the fault shows up only during the
        // restore.
        writeFile(QDir(archives()).filePath("Broken.bck"),
                  QByteArray("\x05\0\0\0Title\x10\0\0\0\x01\0\0\0\x20\0\0\0", 20));
        auto w = makeDialog(data());
        w->showFolder(archives());
        QVERIFY(w->selectArchive("Broken.bck"));
        w->rbOtherPath->setChecked(true);
        w->EdPath->setText(m_dir.filePath("elsewhere"));
        const int reopened = m_tables.reopened;
        QSignalSpy finished(w.get(), &backup::TBackupDialog::runFinished);
        QTest::mouseClick(w->RestoreBitBtn, Qt::LeftButton);
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toBool(), false);
        // A failure is an error, with its icon, and the bar does not claim a full restore.
        QCOMPARE(answers.errors.last(), QStringLiteral("Erreur de restauration"));
        QVERIFY(!answers.infos.contains(QStringLiteral("Erreur de restauration")));
        QVERIFY(w->ProgressBar1->value() < 100);
        // The failure must not skip the reopening, or the program would be left without its
        // tables.
        QCOMPARE(m_tables.reopened, reopened + 1);
    }
};

// Makes a QApplication, which widgets need, and runs the tests. The moc file is included below
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TBackupDialogTest)
#include "tbackupdialog_test.moc"
