#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSemaphore>
#include <QTest>
#include <atomic>

#include "../../support/windowtestsupport.h"
#include "core/masterdata.h"
#include "core/windows/procedurewindow.h"
#include "core/windows/tformmain.h"

using namespace chronodex;

namespace {

// A child window whose work holds until it is asked to stop, then says what it did.
class HeldWork : public core::ProcedureWindow {
public:
    explicit HeldWork(const QString& dataFolder) {
        setWindowTitle(QStringLiteral("Travail"));
        connect(&work(), &core::BackgroundWork::finished, this, [this](const QString&) {
            endStep(QStringLiteral("Travail arrêté après la date du 03-12-26."));
        });
        work().start(dataFolder, [this](db::Database&) { m_release.acquire(); });
    }
    ~HeldWork() override { stopAndWait(); }
    QString stopQuestion() const override { return QStringLiteral("Un travail est en cours."); }
    int stopsAsked() const { return m_stops; }

protected:
    void requestStop() override {
        if (m_stops++ == 0)
            m_release.release();
    }

private:
    QSemaphore m_release;
    std::atomic<int> m_stops{0};
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Ctrl+W and Ctrl+F4 both close the active child window, framed or frameless, and only it.
    void bothCloseKeysCloseTheActiveChild_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("frameless");
        QTest::newRow("Ctrl+F4, framed child") << int(Qt::Key_F4) << false;
        QTest::newRow("Ctrl+W, framed child") << int(Qt::Key_W) << false;
        QTest::newRow("Ctrl+F4, frameless child") << int(Qt::Key_F4) << true;
        QTest::newRow("Ctrl+W, frameless child") << int(Qt::Key_W) << true;
    }
    void bothCloseKeysCloseTheActiveChild() {
        QFETCH(int, key);
        QFETCH(bool, frameless);
        testing::DemoFolder demo;
        QVERIFY(demo.make());
        core::TMasterData md(demo.aliases);
        core::TFormMain main(md);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        auto* other = main.frame()->addSubWindow(new QLabel(QStringLiteral("reste ouverte")));
        other->setAttribute(Qt::WA_DeleteOnClose);
        other->show();
        auto* field = new QLabel(QStringLiteral("à fermer"));
        field->setFocusPolicy(Qt::StrongFocus);
        QPointer<QMdiSubWindow> child = main.frame()->addSubWindow(
            field, frameless ? Qt::SubWindow | Qt::FramelessWindowHint : Qt::WindowFlags());
        child->setAttribute(Qt::WA_DeleteOnClose);
        child->show();
        main.frame()->setActiveSubWindow(child);
        field->setFocus();
        QTest::keyClick(field, Qt::Key(key), Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(child.isNull());
        QCOMPARE(main.frame()->subWindowList(), QList<QMdiSubWindow*>{other});
    }

    // Closing the main window while a child window works asks first; no leaves everything as it
    // was; yes stops the work after the unit in hand, says what was done and closes, all from
    // the one close.
    void closingDuringWorkAsksThenStopsSaysAndCloses() {
        testing::DemoFolder demo;
        QVERIFY(demo.make());
        core::TMasterData md(demo.aliases);
        testing::RecordingPrompts prompts;
        core::TFormMain main(md);
        main.show();
        auto* work = new HeldWork(demo.dataFolder());
        core::ProcedureWindow::showInFrame(work, main.frame());
        QVERIFY(work->isRunning());

        prompts.answer = false;
        QVERIFY(!main.close());
        QCOMPARE(prompts.questions.size(), 1);
        QVERIFY2(prompts.questions.first().contains("Un travail est en cours."),
                 qPrintable(prompts.questions.first()));
        QVERIFY(main.isVisible());
        QVERIFY(work->isRunning());
        QCOMPARE(work->stopsAsked(), 0);

        prompts.answer = true;
        QVERIFY(!main.close());  // the window goes once the work has ended
        QCOMPARE(prompts.questions.size(), 2);
        QCOMPARE(work->stopsAsked(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 20000);
        QCOMPARE(prompts.questions.size(), 2);
        QCOMPARE(prompts.infos, QStringList{"Travail arrêté après la date du 03-12-26."});
    }
};

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
