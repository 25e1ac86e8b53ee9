#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "../support/windowtestsupport.h"
#include "core/masterdata.h"
#include "db/table.h"
#include "masterdata/tformdept.h"
#include "ui/dbcheckbox.h"
#include "ui/dbedit.h"

using namespace chronodex;
using ui::TDBNavPlus;

class TFormDeptTest : public QObject {
    Q_OBJECT
private:
    testing::DemoFolder m_demo;
    std::unique_ptr<core::TMasterData> m_md;

    std::unique_ptr<masterdata::TFormDept> makeWindow() {
        auto w = std::make_unique<masterdata::TFormDept>(*m_md);
        w->resize(800, 500);
        w->show();
        return w;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_demo.make());
        m_md = std::make_unique<core::TMasterData>(m_demo.aliases);
        QVERIFY(m_md->tablesOpen());
    }

    void opensOnTheFirstDepartmentWithItsStatusBar() {
        auto w = makeWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("FormDept"));
        QCOMPARE(w->numberField()->text(), QStringLiteral("10"));
        QCOMPARE(w->statusPanel(0), QStringLiteral("Department"));
        QCOMPARE(w->statusPanel(1), QStringLiteral("1"));
        QCOMPARE(w->statusPanel(2), QStringLiteral("4"));
        QCOMPARE(w->statusPanel(3), QStringLiteral("Status"));
        // Eight buttons with their captions and hints; edit and refresh stay hidden.
        const QStringList captions = {"Début",   "Précedent", "Suivant",  "Fin",    "Insèrer",
                                      "Effacer", "Edit",      "Accepter", "Défaire"};
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(w->navigator()->button(TDBNavPlus::NavButton(i))->text(), captions[i]);
        QVERIFY(w->navigator()->button(TDBNavPlus::Edit)->isHidden());
        QVERIFY(w->navigator()->button(TDBNavPlus::Refresh)->isHidden());
        QCOMPARE(w->navigator()->button(TDBNavPlus::Insert)->toolTip(),
                 QStringLiteral("Insèrer un enregistrement"));
        QCOMPARE(w->navigator()->button(TDBNavPlus::Cancel)->toolTip(),
                 QStringLiteral("Défaire les modifications"));
    }

    void navigatorMovesAndShowsTheRecordNumber() {
        auto w = makeWindow();
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Last), Qt::LeftButton);
        QCOMPARE(w->numberField()->text(), QStringLiteral("40"));
        QCOMPARE(w->statusPanel(1), QStringLiteral("4"));
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Prior), Qt::LeftButton);
        QCOMPARE(w->numberField()->text(), QStringLiteral("30"));
        QCOMPARE(w->statusPanel(1), QStringLiteral("3"));
    }

    void insertStoresAnEmptyRecordAtOnceAndASecondInsertIsAKeyViolation() {
        testing::RecordingPrompts prompts;
        auto w = makeWindow();
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Insert), Qt::LeftButton);
        QVERIFY(prompts.errors.isEmpty());
        QCOMPARE(w->statusPanel(2), QStringLiteral("5"));
        QCOMPARE(w->TblDept().state(), db::Table::State::Browse);
        QVERIFY(w->TblDept().value("Num_dep").isBlank());

        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Insert), Qt::LeftButton);
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY2(prompts.errors.first().contains("Violation de clé"), qPrintable(prompts.errors.first()));
        QCOMPARE(w->statusPanel(2), QStringLiteral("5"));

        // The window stays usable: give up the second record, fill the first in.
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Cancel), Qt::LeftButton);
        QVERIFY(!w->TblDept().first());
        QVERIFY(w->TblDept().value("Num_dep").isBlank());
        w->numberField()->setFocus();
        w->numberField()->selectAll();
        QTest::keyClicks(w->numberField(), "50");
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Post), Qt::LeftButton);
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY(w->TblDept().findKey({50}));
        QVERIFY(!w->TblDept().remove());
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("countAfter");
        QTest::newRow("No keeps the record") << false << 4;
        QTest::newRow("Yes deletes it") << true << 3;
    }
    void deleteAsksFirst() {
        QFETCH(bool, answer);
        QFETCH(int, countAfter);
        testing::RecordingPrompts prompts;
        prompts.answer = answer;
        auto w = makeWindow();
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Last), Qt::LeftButton);
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Delete), Qt::LeftButton);
        QCOMPARE(prompts.questions.size(), 1);
        QCOMPARE(w->statusPanel(2), QString::number(countAfter));
        if (answer) {
            // Put the department back for the other tests.
            db::Table& t = w->TblDept();
            QVERIFY(!t.insert());
            QVERIFY(!t.setValue("Num_dep", 40));
            QVERIFY(!t.setValue("Nom_dep", "Nuit"));
            QVERIFY(!t.post());
        }
    }

    void enterAndArrowsMoveBetweenFields_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("Enter") << int(Qt::Key_Return) << "number"
                               << "name";
        QTest::newRow("Down") << int(Qt::Key_Down) << "number"
                              << "name";
        QTest::newRow("Up") << int(Qt::Key_Up) << "name"
                            << "number";
        QTest::newRow("Enter in the check box") << int(Qt::Key_Return) << "name"
                                                << "exclude";
    }
    void enterAndArrowsMoveBetweenFields() {
        QFETCH(int, key);
        QFETCH(QString, from);
        QFETCH(QString, to);
        auto w = makeWindow();
        QApplication::setActiveWindow(w.get());
        QWidget* fields[3] = {w->numberField(), w->nameField(), w->excludeBox()};
        auto field = [&](const QString& n) {
            return n == "number" ? fields[0] : n == "name" ? fields[1] : fields[2];
        };
        field(from)->setFocus();
        const QString before = w->numberField()->text();
        QTest::keyClick(field(from), Qt::Key(key));
        QCOMPARE(QApplication::focusWidget(), field(to));
        QCOMPARE(w->numberField()->text(), before);
    }

    void typedTextThatIsNoNumberIsRefusedAndTheRecordKept() {
        testing::RecordingPrompts prompts;
        auto w = makeWindow();
        w->numberField()->setFocus();
        w->numberField()->selectAll();
        QTest::keyClicks(w->numberField(), "dix");
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Next), Qt::LeftButton);
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY(prompts.errors.first().contains("Num_dep"));
        QVERIFY(!w->TblDept().first());
        QCOMPARE(w->TblDept().value("Num_dep").toInt(), 10);
    }
};

QTEST_MAIN(TFormDeptTest)
#include "tformdept_test.moc"
