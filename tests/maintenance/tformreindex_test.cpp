/*
 * Drives the reindex window through its one button and checks both the text it logs and the state
 * of the tables afterwards. Each test gets a new demo folder and master data from init, so damage
 * done to one folder cannot reach the next test. A test makes any damage first, then builds the
 * window, and runWindow starts the run and returns the log.
 */
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "../support/windowtestsupport.h"
#include "core/masterdata.h"
#include "damagedstore.h"
#include "maintenance/windows/tformreindex.h"

using namespace chronodex;

class TFormReIndexTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<testing::DemoFolder> m_demo;
    std::unique_ptr<core::TMasterData> m_md;

    // Presses "Commencer" from the keyboard and waits for the end of the run.
    QString runWindow(maintenance::TFormReIndex& w) {
        QSignalSpy finished(&w, &maintenance::TFormReIndex::runFinished);
        w.button()->setFocus();
        QTest::keyClick(w.button(), Qt::Key_Space);
        // Test macros leave a function with a bare return, which is impossible here, so a timeout
        // comes back as text that matches no expected log line.
        if (!finished.wait(60000))
            return QStringLiteral("the run did not end");
        return w.logText();
    }

private slots:
    void init() {
        m_demo = std::make_unique<testing::DemoFolder>();
        QVERIFY(m_demo->make());
        m_md = std::make_unique<core::TMasterData>(m_demo->aliases);
        QVERIFY(m_md->tablesOpen());
    }
    void cleanup() {
        // The master data goes before the folder because it was built on the folder's aliases and
        // has its tables open there.
        m_md.reset();
        m_demo.reset();
    }

    void opensReadyWithItsBar() {
        maintenance::TFormReIndex w(*m_md);
        QCOMPARE(w.windowTitle(), QStringLiteral("ReIndex"));
        QCOMPARE(w.button()->text(), QStringLiteral("Commencer"));
        QVERIFY(w.logText().isEmpty());
    }

    void runEndsWithTheTablesOpenAgain_data() {
        // Empty means no damage, "writer" starts a StoreWriter on the folder, and other text is
        // the tree name given to corruptTree.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("expectedLine");
        QTest::newRow("sound folder") << QString() << QStringLiteral("Table : Card.DB ...  OK");
        QTest::newRow("damaged Card.DB")
            << QStringLiteral("Card$primary")
            << QStringLiteral("Table : Card.DB ...  est endommagée. Réparation en cours ... Table reparée !");
        QTest::newRow("store held by another program")
            << QStringLiteral("writer")
            << QStringLiteral(" Impossible de vérifier .Probablement en utilisation ...");
    }
    void runEndsWithTheTablesOpenAgain() {
        QFETCH(QString, damage);
        QFETCH(QString, expectedLine);
        // Declared outside the branch so that it stays alive until the test returns and covers the
        // whole run.
        testing::StoreWriter writer;
        if (damage == QLatin1String("writer")) {
            QVERIFY(writer.start(m_demo->dataFolder()));
        } else if (!damage.isEmpty()) {
            QVERIFY(testing::corruptTree(m_demo->dataFolder(), qPrintable(damage)));
        }
        maintenance::TFormReIndex w(*m_md);
        w.setBusyWaitMs(200);
        w.show();
        const QStringList lines = runWindow(w).split('\n');
        QVERIFY2(lines.contains(expectedLine), qPrintable(lines.join('\n')));
        QCOMPARE(lines.last(), QStringLiteral("Vérification/Réparation terminée"));
        QCOMPARE(w.button()->text(), QStringLiteral("Quitter"));
        QVERIFY(m_md->tablesOpen());
        QVERIFY(m_md->TblSysLang().isOpen());
        QVERIFY(!m_md->TblSystem().value(QStringLiteral("Lang_id")).isBlank());
    }

    void quitterClosesTheWindow() {
        // On the heap because WA_DeleteOnClose deletes the window itself. The QPointer then turns
        // null, and QTRY_VERIFY keeps events running until it does.
        auto* w = new maintenance::TFormReIndex(*m_md);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        QPointer<maintenance::TFormReIndex> alive(w);
        runWindow(*w);
        QTest::keyClick(w->button(), Qt::Key_Space);
        QTRY_VERIFY(alive.isNull());
    }
};

QTEST_MAIN(TFormReIndexTest)
#include "tformreindex_test.moc"
