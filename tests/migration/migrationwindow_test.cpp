/*
 * Drives the migration window, and the alias window's way into it, over small folders of Paradox
 * tables made in a temporary directory. writeFolder() makes such a folder, sound or with one
 * broken table, and is called again on the same directory to mend it. Runs go on while the QTRY
 * macros turn the event loop, or inside folderChosen() until a timer presses the close button. The
 * store is made in the folder that holds the tables, where db::Database then finds it.
 */
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "core/masterdata.h"
#include "core/windows/tdlgchoosealias.h"
#include "core/windows/tformalias.h"
#include "db/database.h"
#include "db/table.h"
#include "migration/windows/tdlgmigration.h"
#include "paradoxwriter.h"
#include "windowtestsupport.h"

using namespace chronodex;

namespace {

// Two tables of an older installation, the second one damaged when asked.
QString writeFolder(const QTemporaryDir& dir, bool damaged) {
    // The path depends on dir alone, so a second call writes over the first one's files and
    // returns the same folder.
    const QString folder = dir.filePath("QTA data");
    QDir().mkpath(folder);
    const db::TableDef& code = *db::Catalogue::find(u"Code.db");
    const db::TableDef& dep = *db::Catalogue::find(u"Departement.db");
    chronodex::testing::writeParadoxTable(QDir(folder).filePath("Code.db"), code,
                                          {{1, QStringLiteral("Vacances")}, {2, QStringLiteral("Maladie")}});
    if (damaged) {
        // Capitals on disk against Departement.db in the catalogue: the migration has to match the
        // name whatever its case. WriteOnly truncates, so nothing of an earlier table is left, and
        // the 13 bytes are flushed when f goes out of scope.
        QFile f(QDir(folder).filePath("DEPARTEMENT.DB"));
        f.open(QIODevice::WriteOnly);
        f.write("pas une table");
    } else {
        chronodex::testing::writeParadoxTable(QDir(folder).filePath("DEPARTEMENT.DB"), dep,
                                              {{10, QStringLiteral("Atelier"), false}});
    }
    return folder;
}

}  // namespace

class MigrationWindowTest : public QObject {
    Q_OBJECT
private slots:
    void showsEachTableAndTheReport_data() {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QString>("departmentState");
        QTest::addColumn<bool>("reportWritten");
        QTest::newRow("sound") << false << "reprise" << false;
        QTest::newRow("damaged") << true << "non reprise" << true;
    }
    void showsEachTableAndTheReport() {
        QFETCH(bool, damaged);
        QFETCH(QString, departmentState);
        QFETCH(bool, reportWritten);
        QTemporaryDir dir;
        const QString folder = writeFolder(dir, damaged);
        migration::TDlgMigration window(folder, folder);
        QVERIFY(window.start());
        // Read straight after start(), before the QTRY macros turn the event loop: the button
        // still offers to stop the run.
        QCOMPARE(window.stopOrCloseButton()->text(), QStringLiteral("Arrêter"));
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 30000);
        // Polled on its own, because the run being over does not prove that the button has been
        // relabelled yet.
        QTRY_COMPARE(window.stopOrCloseButton()->text(), QStringLiteral("Fermer"));

        QTableWidget* list = window.tableList();
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(list->item(0, 0)->text(), QStringLiteral("Departement.db"));
        // startsWith leaves room for text after the state and still keeps the two apart: "non
        // reprise" does not begin with "reprise".
        QVERIFY(list->item(0, 4)->text().startsWith(departmentState));
        QCOMPARE(list->item(1, 0)->text(), QStringLiteral("Code.db"));
        QCOMPARE(list->item(1, 2)->text(), QStringLiteral("2"));
        QCOMPARE(window.succeeded(), !damaged);
        QVERIFY(db::Database::holdsStore(folder));
        const QString report = migration::TDlgMigration::reportFileIn(folder);
        QCOMPARE(QFile::exists(report), reportWritten);
        QCOMPARE(window.summary()->text().contains(QDir::toNativeSeparators(report)), reportWritten);
        // What failed is said before the window is closed, with the way to run it again.
        QCOMPARE(window.summary()->text().contains(QStringLiteral("Tables non reprises")), damaged);
        QCOMPARE(window.summary()->text().contains(QStringLiteral("Departement.db")), damaged);
        // isVisibleTo() asks whether the button would show with its window, so the window need not
        // be on screen.
        QCOMPARE(window.againButton()->isVisibleTo(&window), damaged);
        QCOMPARE(window.failureSummary().isEmpty(), !damaged);
    }

    // Run again over the same folder once the damaged table is mended: every table is read,
    // the first run's rows are replaced rather than doubled.
    void runsAgainOverTheSameFolder() {
        QTemporaryDir dir;
        const QString folder = writeFolder(dir, true);
        migration::TDlgMigration window(folder, folder);
        QVERIFY(window.start());
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 30000);
        QTRY_VERIFY(window.againButton()->isVisibleTo(&window));
        QVERIFY(!window.succeeded());
        writeFolder(dir, false);
        window.againButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 30000);
        QTRY_COMPARE(window.stopOrCloseButton()->text(), QStringLiteral("Fermer"));
        // It was false after the first run, so this is the outcome of the latest run alone.
        QVERIFY(window.succeeded());
        QVERIFY(!window.againButton()->isVisibleTo(&window));
        QCOMPARE(window.tableList()->rowCount(), 2);
        QVERIFY(window.tableList()->item(0, 4)->text().startsWith(QStringLiteral("reprise")));
        QCOMPARE(window.tableList()->item(1, 2)->text(), QStringLiteral("2"));
        QVERIFY(window.failureSummary().isEmpty());
    }

    // Only a folder of Paradox tables without a store is offered, and nothing is made unasked.
    void offerAsksOnlyForAFolderOfParadoxTables() {
        chronodex::testing::RecordingPrompts prompts;
        prompts.answer = false;
        QTemporaryDir dir;
        const QString folder = writeFolder(dir, false);
        // A refusal and having nothing to offer both return false; only the number of questions
        // tells them apart.
        QVERIFY(!migration::offerMigration(folder, nullptr));
        QCOMPARE(prompts.questions.size(), 1);
        QVERIFY(prompts.questions[0].contains(QDir::toNativeSeparators(folder)));
        QVERIFY(!db::Database::holdsStore(folder));

        QVERIFY(!migration::offerMigration(dir.filePath("nowhere"), nullptr));
        // The result is true on failure, hence the negation: the store must exist before the next
        // call can show that nothing is asked.
        QVERIFY(!db::Database::createDataFolder(folder));
        QVERIFY(!migration::offerMigration(folder, nullptr));  // a store already: nothing to offer
        QCOMPARE(prompts.questions.size(), 1);
    }

    // The alias window takes a folder of Paradox tables once they are in a store of their own.
    void theAliasWindowOffersAFolderOfParadoxTables_data() {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("refused") << false << false;
        QTest::newRow("accepted") << true << false;
        QTest::newRow("accepted, a table damaged") << true << true;
    }
    void theAliasWindowOffersAFolderOfParadoxTables() {
        QFETCH(bool, answer);
        QFETCH(bool, damaged);
        chronodex::testing::DemoFolder demo;
        QVERIFY(demo.make(false));
        chronodex::testing::RecordingPrompts prompts;
        prompts.answer = answer;
        core::TMasterData md(demo.aliases);
        core::TFormAlias window(md);
        const QString before = QStringLiteral("Le dossier \"x\" ne contient pas de données Chronodex.");
        window.setNotice(before);
        QTemporaryDir dir;
        const QString folder = writeFolder(dir, damaged);
        core::TDlgChooseAlias chooser(QStringLiteral("QTA"), folder);
        QVERIFY(chooser.okButton()->isEnabled());

        // The migration's window is modal: close it once its work is done.
        QTimer closer;
        // folderChosen() does not return while the migration's window is open, so the click has to
        // come from a timer served by that window's own event loop. The test holds no pointer to
        // the window and finds it as the active modal widget. The label is checked as well because
        // the same button reads "Arrêter" during a run, when a click would stop it.
        connect(&closer, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<migration::TDlgMigration*>(QApplication::activeModalWidget()))
                if (!dialog->isRunning() && dialog->stopOrCloseButton()->text() == QStringLiteral("Fermer"))
                    dialog->stopOrCloseButton()->click();
        });
        // Left running after folderChosen(), so that it also closes the window opened by
        // migrateAgainButton() further down.
        closer.start(50);
        // Follows the answer alone: with a damaged table the folder is still taken, and the notice
        // tells of the failure.
        QCOMPARE(window.folderChosen(0, folder), answer);
        QCOMPARE(prompts.questions.size(), 1);
        QCOMPARE(window.acceptButton(0)->isEnabled(), answer);
        QCOMPARE(window.shownFolder(0), answer ? folder : md.DataFolder);
        QCOMPARE(db::Database::holdsStore(folder), answer);
        // After the migration the notice says what failed, or is gone; refused, it stays.
        if (!answer)
            QCOMPARE(window.notice(), before);
        else if (!damaged)
            QVERIFY2(window.notice().isEmpty(), qPrintable(window.notice()));
        else
            QVERIFY2(window.notice().contains(QStringLiteral("Departement.db")), qPrintable(window.notice()));
        QCOMPARE(window.migrateAgainButton()->isVisibleTo(&window), answer && damaged);
        if (answer && damaged) {
            // Mended, the folder is taken again from the alias window, and the notice goes.
            writeFolder(dir, false);
            window.migrateAgainButton()->click();
            QVERIFY2(window.notice().isEmpty(), qPrintable(window.notice()));
            QVERIFY(!window.migrateAgainButton()->isVisibleTo(&window));
            db::Database store;
            QVERIFY(!store.open(folder));
            db::Table departments(store, QStringLiteral("Departement.db"));
            QVERIFY(!departments.open());
            // The one row of the mended table, 10 "Atelier"; the damaged file had none to give, so
            // it came from the second run.
            QCOMPARE(departments.recordCount(), 1);
        }
    }
};

// Makes the QApplication that widgets need, then runs the private slots. The class is declared in
// this source file, so its moc code is included below; without it the link fails.
QTEST_MAIN(MigrationWindowTest)
#include "migrationwindow_test.moc"
