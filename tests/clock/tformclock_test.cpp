/*
 * Drives the clock set-up window on a demo database and checks what its controls show and what
 * they write into the record. The folder and the tables are made once in initTestCase(), while
 * each test opens a window of its own through makeWindow(). All tests therefore share the same
 * three clocks, and those that edit a record cancel the edit before they end. A test added here
 * has to do the same, or the later ones start from other data.
 */
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "../support/windowtestsupport.h"
#include "clock/windows/dbradiogroup.h"
#include "clock/windows/tformclock.h"
#include "core/masterdata.h"
#include "db/table.h"
#include "ui/dblookupcombo.h"

using namespace chronodex;
using clock::TFormClock;
using ui::TDBNavPlus;

namespace {

// Takes the first column of each entry; an entry without texts gives an empty string.
QStringList entryTexts(const ui::TDBLookupCombo* box) {
    QStringList texts;
    for (const ui::LookupEntry& e : box->entries())
        texts << e.texts.value(0);
    return texts;
}

QColor groupColour(const QWidget* group) {
    return group->palette().color(QPalette::Window);
}

}  // namespace

class TFormClockTest : public QObject {
    Q_OBJECT
private:
    // Declared before the master data so that it is destroyed after it: the tables go before the
    // folder they lie in.
    testing::DemoFolder m_demo;
    std::unique_ptr<core::TMasterData> m_md;

    // The demo's clocks: 1 JOUR on COM1, 1 NUIT on COM2, 2 PERS on COM3 (a modem).
    std::unique_ptr<TFormClock> makeWindow(const QStringList& ports = {"COM1", "COM3"}) {
        // The port list is handed in, so the results do not depend on the serial ports of the
        // machine.
        auto w = std::make_unique<TFormClock>(*m_md, nullptr, ports);
        w->resize(1000, 700);
        w->show();
        return w;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_demo.make());
        m_md = std::make_unique<core::TMasterData>(m_demo.aliases);
        QVERIFY(m_md->tablesOpen());
    }

    void opensOnTheFirstClockWithEveryControl() {
        auto w = makeWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("FormClock"));
        QCOMPARE(w->statusPanel(0), QStringLiteral("Clock"));
        QCOMPARE(w->statusPanel(1), QStringLiteral("1"));
        QCOMPARE(w->statusPanel(2), QStringLiteral("3"));
        // Two clocks belong to branch 1, but the list offers each branch once.
        QCOMPARE(entryTexts(w->branchList()), (QStringList{"1", "2"}));
        QCOMPARE(w->branchList()->currentText(), QStringLiteral("1"));
        QCOMPARE(w->modelList()->currentText(), QStringLiteral("JOUR"));
        const std::pair<const char*, const char*> groups[] = {
            {"Baud", "Vitesse"},  {"Parity", "Parité"}, {"Word_len", "Longueur"},
            {"Stop_bit", "Stop"}, {"Flow", "Flow"},     {"Conn_type", "Type de connection"}};
        for (const auto& [field, caption] : groups) {
            // The field name is the failure message, since the line number is the same for each
            // turn of the loop.
            QVERIFY2(w->group(field), field);
            QCOMPARE(w->group(field)->title(), QString::fromUtf8(caption));
        }
        QCOMPARE(w->group("Baud")->items(), (QStringList{"300", "1200", "2400", "4800", "9600"}));
        QCOMPARE(w->group("Baud")->chosen(), QStringLiteral("9600"));
        QCOMPARE(w->group("Conn_type")->chosen(), QStringLiteral("Cable"));
        QCOMPARE(w->DBRadioPort()->title(), QStringLiteral("Port Disponible"));
        for (const char* field :
             {"Desc", "Wait_xfer", "Wait_rx", "Wait_modem", "Phone_number", "Modem_type", "Filename"})
            QVERIFY2(w->editor(field), field);
        QCOMPARE(qobject_cast<QLineEdit*>(w->editor("Filename"))->text(), QStringLiteral("jour.dat"));
    }

    void portGroupColour_data() {
        QTest::addColumn<QStringList>("ports");
        // The position of the clock counted from 1, so record 3 takes two clicks on Next.
        QTest::addColumn<int>("record");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("red");
        QTest::newRow("COM1 among the ports") << QStringList{"COM1", "COM3"} << 1 << "COM1" << false;
        QTest::newRow("COM3 among the ports") << QStringList{"COM1", "COM3"} << 3 << "COM3" << false;
        QTest::newRow("COM2 is none of them") << QStringList{"COM1", "COM3"} << 2 << "" << true;
        // A list holding just "-" is how a machine without serial ports looks to the window; COM1
        // is then not among the choices.
        QTest::newRow("no serial port at all") << QStringList{"-"} << 1 << "" << true;
    }
    void portGroupColour() {
        QFETCH(QStringList, ports);
        QFETCH(int, record);
        QFETCH(QString, chosen);
        QFETCH(bool, red);
        auto w = makeWindow(ports);
        for (int i = 1; i < record; ++i)
            QTest::mouseClick(w->navigator()->button(TDBNavPlus::Next), Qt::LeftButton);
        // When the record's port is not offered, no button is chosen and the group is red.
        QCOMPARE(w->DBRadioPort()->chosen(), chosen);
        QCOMPARE(w->portGroupRed(), red);
        QCOMPARE(groupColour(w->DBRadioPort()), red ? QColor(Qt::red) : QColor(153, 188, 219));
    }

    void typingAPortTurnsTheGroupRedUntilItEqualsTheRecordsPort() {
        auto w = makeWindow();
        QLineEdit* edit = w->DBPort();
        QCOMPARE(edit->text(), QStringLiteral("COM1"));
        edit->setFocus();
        // "COM1" becomes "COM", which differs from the record's port; typing "1" makes the two
        // equal again.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QVERIFY(w->portGroupRed());
        QTest::keyClicks(edit, "1");
        QVERIFY(!w->portGroupRed());
        // Choosing a port writes it into the record and the edit beside the group.
        w->DBRadioPort()->choose(1);
        // Index 1 is COM3, the second of the two ports makeWindow() offers by default.
        QCOMPARE(edit->text(), QStringLiteral("COM3"));
        QCOMPARE(w->TblClock().value("Port").toText(), QStringLiteral("COM3"));
        QVERIFY(!w->portGroupRed());
        // Drops the unsaved COM3, so the first clock is still on COM1 for the tests that follow.
        w->TblClock().cancel();
    }

    void radioGroupStoresTheChosenText() {
        auto w = makeWindow();
        w->group("Parity")->choose(0);
        QCOMPARE(w->TblClock().value("Parity").toText(), QStringLiteral("Even"));
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Cancel), Qt::LeftButton);
        // The stored value was "None"; cancelling brings the button back to it as well as the
        // record.
        QCOMPARE(w->group("Parity")->chosen(), QStringLiteral("None"));
    }

    void modelListFollowsTheBranch() {
        auto w = makeWindow();
        QCOMPARE(entryTexts(w->modelList()), (QStringList{"JOUR", "NUIT"}));
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Last), Qt::LeftButton);
        QCOMPARE(entryTexts(w->modelList()), QStringList{"PERS"});
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::First), Qt::LeftButton);
        // Choosing another branch offers that branch's models at once.
        w->branchList()->choose(1);
        // Index 1 is branch 2, whose single clock is PERS. The list changes before the record is
        // posted.
        QCOMPARE(entryTexts(w->modelList()), QStringList{"PERS"});
        w->TblClock().cancel();
    }

    void duplicateBranchAndModelIsRefusedByTheKey() {
        // Has to exist before the click on Post, as it collects the error message that the refused
        // post raises.
        testing::RecordingPrompts prompts;
        auto w = makeWindow();
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Next), Qt::LeftButton);  // 1 NUIT
        QCOMPARE(w->modelList()->currentText(), QStringLiteral("NUIT"));
        // The record being edited is still 1 NUIT in the table; only its unsaved copy now reads 1
        // JOUR.
        w->modelList()->choose(0);  // JOUR: the first clock's pair
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Post), Qt::LeftButton);
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY2(prompts.errors.first().contains("Violation de clé"), qPrintable(prompts.errors.first()));
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Cancel), Qt::LeftButton);
        // A table of its own reads what was really stored, apart from what the window shows.
        db::Table t(m_md->database(), "Poll_setup.db");
        // open() returns a value that is false on success, while findKey() below returns true when
        // the record is found.
        QVERIFY(!t.open());
        QVERIFY(t.findKey({1, "NUIT"}));
        QCOMPARE(t.recordCount(), 3);
    }
};

// The macro supplies a main with a QApplication, which widgets need. The class is declared in a
// source file, so its moc output has to be included here.
QTEST_MAIN(TFormClockTest)
#include "tformclock_test.moc"
