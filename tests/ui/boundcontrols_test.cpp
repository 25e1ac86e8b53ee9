/*
 * Checks the database-bound edits, combo boxes and grid, and the painting of a window onto a page,
 * against a demo installation made once in a temporary folder. The tests share one open database,
 * but those that need a table open a db::Table of their own and place its cursor before binding a
 * control to it. Between them they go both ways: text put into a control must reach the record,
 * and a value set on the record must show in the control. The edit and combo box tests cancel
 * their changes, so the demo's records stay as they were.
 */
#include <QAbstractItemModelTester>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "../support/windowtestsupport.h"
#include "db/database.h"
#include "db/dateformat.h"
#include "db/decimalrounding.h"
#include "db/table.h"
#include "ui/dbcombobox.h"
#include "ui/dbedit.h"
#include "ui/dbgrid.h"
#include "ui/dblookupcombo.h"
#include "ui/printwindow.h"

using namespace chronodex;

class BoundControlsTest : public QObject {
    Q_OBJECT
private:
    // Declared before m_db, so the temporary folder outlives the database opened in it.
    testing::DemoFolder m_demo;
    db::Database m_db;

private slots:
    // Qt Test runs this once before the other slots and skips them if it fails. make() gives true
    // on success, while open() gives an error object that is true on failure, hence the opposite
    // checks.
    void initTestCase() {
        QVERIFY(m_demo.make());
        QVERIFY(!m_db.open(m_demo.dataFolder()));
    }

    void dateFieldsShowAndReadTheInstallationsFormat_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("j-m-a") << "j-m-a"
                               << "03-02-26"
                               << "03-02-26";
        QTest::newRow("a/m/j") << "a/m/j"
                               << "26/02/03"
                               << "26/02/03";
        // This row shows whether the order is respected: 02.03.26 read month first is 3 February,
        // but read day first it would be 2 March. The year 26 must become 2026.
        QTest::newRow("m.j.a") << "m.j.a"
                               << "02.03.26"
                               << "02.03.26";
    }
    void dateFieldsShowAndReadTheInstallationsFormat() {
        QFETCH(QString, setting);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        const db::DateFormat format = db::DateFormat::fromSetting(setting);
        db::Table system(m_db, "System.db");
        QVERIFY(!system.open());
        QVERIFY(!system.first());
        ui::TDBEdit edit(&system, "Date", ui::TDBEdit::Kind::Date);
        edit.setDateFormat(&format);
        edit.setText(typed);
        // setText() clears QLineEdit's modified flag, so the text is marked as typed before
        // commit().
        edit.setModified(true);
        QVERIFY(edit.commit());
        QCOMPARE(system.value("Date").toDate(), QDate(2026, 2, 3));
        // Now the other way: the typed change is dropped, and the date set on the record itself
        // must appear in the control in the chosen format.
        system.cancel();
        QVERIFY(!system.edit());
        QVERIFY(!system.setValue("Date", QDate(2026, 2, 3)));
        QCOMPARE(edit.text(), shown);
        system.cancel();
    }

    void badTextIsRefusedWithTheFieldsNameAndNothingIsWritten_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("date") << int(ui::TDBEdit::Kind::Date) << "Date1"
                              << "31-02-26";
        QTest::newRow("number") << int(ui::TDBEdit::Kind::Integer) << "Num_succ"
                                << "douze";
    }
    void badTextIsRefusedWithTheFieldsNameAndNothingIsWritten() {
        QFETCH(int, kind);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        testing::RecordingPrompts prompts;
        const db::DateFormat format;
        db::Table system(m_db, "System.db");
        QVERIFY(!system.open());
        QVERIFY(!system.first());
        const db::Value before = system.value(field);
        ui::TDBEdit edit(&system, field, ui::TDBEdit::Kind(kind));
        edit.setDateFormat(&format);
        edit.setText(typed);
        edit.setModified(true);
        QVERIFY(!edit.commit());
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY(prompts.errors.first().contains(field));
        QCOMPARE(system.value(field), before);
        // A refused text leaves no trace: the field keeps its value and the table is in Browse,
        // not in Edit.
        QCOMPARE(system.state(), db::Table::State::Browse);
    }

    // A number field showed "40.00" under a French locale while the reports printed "40,00":
    // it shows and reads the workstation's separator, and takes the keypad's point as well.
    void aNumberFieldShowsAndReadsTheWorkstationSeparator_data() {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("French, comma") << ","
                                       << "12,5"
                                       << "12,50";
        QTest::newRow("French, keypad point") << ","
                                              << "12.5"
                                              << "12,50";
        QTest::newRow("English") << "."
                                 << "12.5"
                                 << "12.50";
    }
    void aNumberFieldShowsAndReadsTheWorkstationSeparator() {
        QFETCH(QString, separator);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // The separator is not tied to this edit, so the last line of the test drops it again,
        // after the inner block has destroyed the edit. With a comma set, both 12,5 and 12.5 must
        // store 12.5 and show 12,50.
        db::setWorkstationDecimalSeparator(separator.at(0));
        db::Table cards(m_db, "Card.DB");
        QVERIFY(!cards.open());
        QVERIFY(!cards.first());
        {
            ui::TDBEdit edit(&cards, "Wkly_OT1_Hrs", ui::TDBEdit::Kind::Number);
            edit.setText(typed);
            edit.setModified(true);
            QVERIFY(edit.commit());
            QCOMPARE(cards.value("Wkly_OT1_Hrs").toDouble(), 12.5);
            cards.cancel();
            QVERIFY(!cards.edit());
            QVERIFY(!cards.setValue("Wkly_OT1_Hrs", 12.5));
            QCOMPARE(edit.text(), shown);
            cards.cancel();
        }
        db::setWorkstationDecimalSeparator(QChar());
    }

    void aFixedListStoresAValueTypedOutsideIt() {
        db::Table models(m_db, "Model.DB");
        QVERIFY(!models.open());
        QVERIFY(!models.first());
        ui::TDBComboBox box(&models, "Deb_arrond", {"D", "H", "Q", "N", "P"});
        QCOMPARE(box.currentText(), models.value("Deb_arrond").toText());
        box.setEditText("Z");
        box.lineEdit()->setModified(true);
        // QLineEdit does not send this signal for text set by code, so the test sends it, as
        // Return would. Z is none of the five entries and still goes into the record.
        emit box.lineEdit()->editingFinished();
        QCOMPARE(models.value("Deb_arrond").toText(), QStringLiteral("Z"));
        models.cancel();
    }

    void aLookupShowsNothingForAValueOutsideItsList() {
        db::Table system(m_db, "System.db");
        QVERIFY(!system.open());
        QVERIFY(!system.first());
        ui::TDBLookupCombo box(&system, "Num_dep1");
        box.setEntries(ui::readLookupList(m_db, "Departement.db", "Num_dep", {"Num_dep", "Nom_dep"}));
        QCOMPARE(box.count(), 4);
        QVERIFY(!system.edit());
        // The list holds departments 10, 20, 30 and 40, so 30 is entry 2, counted from 0. With 99
        // the box must go blank instead of keeping 30 on display, and choosing entry 1 writes 20
        // to the record, which is still in edit.
        QVERIFY(!system.setValue("Num_dep1", 30));
        QVERIFY(!box.showsNothing());
        QCOMPARE(box.currentIndex(), 2);
        QVERIFY(!system.setValue("Num_dep1", 99));
        QVERIFY(box.showsNothing());
        box.choose(1);
        QCOMPARE(system.value("Num_dep1").toInt(), 20);
        system.cancel();
    }

    void aGridShowsTheRowsAndFollowsTheCursor() {
        db::Table codes(m_db, "Code.db");
        QVERIFY(!codes.open());
        QVERIFY(!codes.first());
        ui::TDBGrid grid(&codes, {{"Code", "Code"}, {"Desc", "Desc"}});
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Desc"));
        QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("1"));
        // Model rows count from 0 and recNo() from 1, so row 2 is record 3.
        QVERIFY(grid.gridModel()->moveTo(2));
        QCOMPARE(codes.value("Code").toInt(), 15);
        QCOMPARE(codes.recNo(), 3);
    }

    // The grid's model keeps Qt's model rules while the cursor moves, edits and reloads.
    void theGridModelKeepsTheModelRules() {
        db::Table codes(m_db, "Code.db");
        QVERIFY(!codes.open());
        QVERIFY(!codes.first());
        ui::TableGridModel model(&codes, {{"Code", "Code"}, {"Desc", "Desc"}});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(model.moveTo(1));
        // Moves the cursor to the third row without going through the model. The change that
        // follows is made on the first row, so the model has to handle a row other than the
        // current one.
        QVERIFY(!codes.next());
        QVERIFY(model.setData(model.index(0, 1), QStringLiteral("Début"), Qt::EditRole));
        model.reload();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Début"));
    }

    void anImageOfTheWindowFillsThePage() {
        QLabel window("Chronodex");
        window.setStyleSheet("background: black; color: white");
        window.resize(200, 100);
        QImage page(400, 400, QImage::Format_RGB32);
        page.fill(Qt::white);
        // The 200 x 100 window is enlarged by 400 / 200 = 2 to 400 x 200 at the top of the page.
        // Pixel (10, 10) falls on its black background, and (10, 390) lies below it.
        ui::paintWindowImage(&window, &page);
        QCOMPARE(page.pixelColor(10, 10), QColor(Qt::black));
        QCOMPARE(page.pixelColor(10, 390), QColor(Qt::white));  // proportions kept
    }
};

QTEST_MAIN(BoundControlsTest)
#include "boundcontrols_test.moc"
