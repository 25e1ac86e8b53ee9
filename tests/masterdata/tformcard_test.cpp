/*
 * Tests the card window as a clerk uses it: opening, moving between records, searching, editing
 * and being refused. Each test gets a new window from makeWindow, sends it mouse and key events,
 * and reads the answer from the status panels, the fields and TblCard. For a search, typeInto
 * fills a box and leaves it, the search button or BtnSearchClick runs the selection, and panel 2
 * gives the number of cards found. The windows and the extra table objects work on one demo
 * database, so expected values such as 40 cards hold only while each test undoes what it stored.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "../support/windowtestsupport.h"
#include "core/masterdata.h"
#include "db/table.h"
#include "masterdata/searchbox.h"
#include "masterdata/tformcard.h"
#include "ui/dbedit.h"
#include "ui/dblookupcombo.h"
#include "ui/uicolors.h"

using namespace chronodex;
using masterdata::TFormCard;
using ui::TDBNavPlus;

// The expected values rest on the demo cards. The first is Marie's, with employee 100, card 5000
// and department 20; the second has card 5001; the last belongs to branch 2. A change to the demo
// data has to be followed here.
class TFormCardTest : public QObject {
    Q_OBJECT
private:
    // Must stay above m_md: destruction runs in reverse order, and the master data has to go
    // before the folder it was opened on.
    testing::DemoFolder m_demo;
    std::unique_ptr<core::TMasterData> m_md;

    // Returns a shown and active window. Activation matters because many tests read
    // QApplication::focusWidget() or count on a box noticing that it lost the focus.
    std::unique_ptr<TFormCard> makeWindow() {
        auto w = std::make_unique<TFormCard>(*m_md);
        w->resize(1100, 600);
        w->show();
        QApplication::setActiveWindow(w.get());
        return w;
    }

    // Gives one string per list entry, its columns joined by a space. A department entry with a
    // number and a name becomes "20 " followed by the name, the form that the department checks
    // compare with.
    static QStringList texts(const ui::TDBLookupCombo* box) {
        QStringList out;
        for (const ui::LookupEntry& e : box->entries())
            out << e.texts.join(' ');
        return out;
    }

    // Types into a search box as a clerk does: a click empties it, then the text, then Tab away.
    static void typeInto(masterdata::SearchBox* box, const QString& text) {
        // The click is part of the test: it takes the placeholder out, so the text is not added to
        // "Nom" or "#Empl".
        QTest::mouseClick(box, Qt::LeftButton);
        // Key by key, accented letters included (keyClicks knows only ASCII).
        for (const QChar c : text) {
            // The key code is 0 because the line edit inserts the text carried by the event.
            // sendEvent delivers it before returning, so an event on the stack is enough and the
            // characters arrive in order.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
        }
        // Leaving the box ends the entry. Clearing the focus does this without giving it to
        // another field, as a real Tab would.
        box->clearFocus();
    }

    // A card of branch 1 added for one test and removed after it.
    struct ExtraCard {
        // A table object of its own, apart from the window's, so that searches and moves in the
        // window do not shift the record it stands on.
        db::Table table;
        // Fills the number fields, branch, model and names, then posts. The table stays on the new
        // card, and the destructor depends on that.
        explicit ExtraCard(core::TMasterData& md, int employee, int card, const QString& last)
            : table(md.database(), "Card.DB") {
            (void)table.open();
            (void)table.insert();
            (void)table.setValue("Num_succ", 1);
            (void)table.setValue("Num_emp", employee);
            (void)table.setValue("Num_car", card);
            (void)table.setValue("Succ_rsp", 1);
            (void)table.setValue("Model", "JOUR");
            (void)table.setValue("Num_dep", 10);
            (void)table.setValue("Prenom", "Émile");
            (void)table.setValue("Nom", last);
            (void)table.post();
        }
        // Removes the card the table stands on. Doing it in a destructor covers a failed check
        // too, since QVERIFY and QCOMPARE return from the test function at once.
        ~ExtraCard() { (void)table.remove(); }
    };

private slots:
    void initTestCase() {
        QVERIFY(m_demo.make());
        m_md = std::make_unique<core::TMasterData>(m_demo.aliases);
        QVERIFY(m_md->tablesOpen());
    }

    // Panel 1 holds the number of the current record and panel 2 the number of records, both as
    // text, here 1 of 40.
    void opensOnTheFirstCardWithItsLookupsAndFocus() {
        auto w = makeWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("Cards"));
        QCOMPARE(w->statusPanel(0), QStringLiteral("Card"));
        QCOMPARE(w->statusPanel(1), QStringLiteral("1"));
        QCOMPARE(w->statusPanel(2), QStringLiteral("40"));
        QCOMPARE(QApplication::focusWidget(), w->firstNameField());
        QCOMPARE(w->firstNameField()->text(), QStringLiteral("Marie"));
        QCOMPARE(w->TblCard().indexName(), QStringLiteral("ixCardNumCar"));
        // Branch 1: its models only; the department with number and name, the name beside it.
        QCOMPARE(texts(w->modelBox()), (QStringList{"JOUR", "NUIT"}));
        QCOMPARE(w->modelBox()->currentText(), QStringLiteral("JOUR"));
        QCOMPARE(w->departmentBox()->entries().size(), 4);
        QVERIFY(texts(w->departmentBox()).first().startsWith("10 "));
        QCOMPARE(w->departmentBox()->width(), 150);
        QVERIFY(!w->departmentName()->text().isEmpty());
        QVERIFY(texts(w->departmentBox()).contains("20 " + w->departmentName()->text()));
        for (QWidget* key : w->keyFields())
            QCOMPARE(key->palette().color(QPalette::Base), ui::keyFieldGreen());
        // Nothing has been typed yet, so there is no new search to run. The button is enabled by a
        // change of the criteria and disabled again once the search has run.
        QVERIFY(!w->searchButton()->isEnabled());
        const QStringList placeholders = {"#Empl", "#Carte", "Prenom", "Nom"};
        // Casting the index works as long as the SearchField values run from 0 to 3 in the order
        // of the placeholders: employee, card, first name, last name.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(w->searchBox(TFormCard::SearchField(i))->text(), placeholders[i]);
    }

    // One entry per model record: a branch with three models is offered three times.
    void theBranchListHasOneEntryPerModel() {
        // The third model must be stored before the window is made, because the lists are read
        // from that new window without any refresh.
        db::Table models(m_md->database(), "Model.DB");
        QVERIFY(!models.open());
        QVERIFY(!models.insert());
        QVERIFY(!models.setValue("Num_succ", 1));
        QVERIFY(!models.setValue("Model", "SOIR"));
        QVERIFY(!models.post());
        auto w = makeWindow();
        // Branch 1 now has JOUR, NUIT and SOIR and branch 2 has PERS, which gives three entries
        // "1" and one "2".
        QCOMPARE(texts(w->branchBox()), (QStringList{"1", "1", "1", "2"}));
        QCOMPARE(texts(w->responsibleBranchBox()), texts(w->branchBox()));
        QCOMPARE(texts(w->modelBox()), (QStringList{"JOUR", "NUIT", "SOIR"}));
        // The table still stands on SOIR. Left in place, it would break the tests that expect just
        // JOUR and NUIT for branch 1.
        QVERIFY(!models.remove());
    }

    void changingTheBranchChangesTheModelList() {
        auto w = makeWindow();
        QCOMPARE(texts(w->modelBox()), (QStringList{"JOUR", "NUIT"}));
        // The list has one entry per model, here "1", "1", "2", so the position is counted from
        // the end and not taken from the branch number.
        w->branchBox()->choose(w->branchBox()->count() - 1);  // branch 2
        QCOMPARE(w->TblCard().value("Num_succ").toInt(), 2);
        QCOMPARE(texts(w->modelBox()), (QStringList{"PERS"}));
        // The card's model JOUR is not a model of branch 2: the box shows nothing.
        QVERIFY(w->modelBox()->showsNothing());
        // Cancelling gives the record its branch 1 back, and the model list has to follow this
        // change as it followed the choice.
        w->TblCard().cancel();
        QCOMPARE(texts(w->modelBox()), (QStringList{"JOUR", "NUIT"}));
        // Moving to a card of branch 2 lists its models too.
        QVERIFY(!w->TblCard().last());
        QCOMPARE(texts(w->modelBox()), (QStringList{"PERS"}));
    }

    void aSearchBoxLeftWithoutTypingGetsItsPlaceholderBack() {
        auto w = makeWindow();
        masterdata::SearchBox* box = w->searchBox(TFormCard::LastName);
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(box->text(), QString());
        w->firstNameField()->setFocus();
        QCOMPARE(box->text(), QStringLiteral("Nom"));
        QVERIFY(!box->counts());
        QVERIFY(!w->searchButton()->isEnabled());
        // A search now leaves the criterion out: every card.
        typeInto(w->searchBox(TFormCard::FirstName), "Marie");
        QVERIFY(w->searchButton()->isEnabled());
        // Visits the last name box again without typing, between filling the first name and
        // searching. The placeholder "Nom" that returns must not be taken for a name to look for.
        QTest::mouseClick(box, Qt::LeftButton);
        w->firstNameField()->setFocus();
        w->BtnSearchClick();
        // One card, Marie's: the first name was used and the untouched last name box was not.
        QCOMPARE(w->statusPanel(2), QStringLiteral("1"));
        QVERIFY(!w->searchButton()->isEnabled());
    }

    // A criterion that took part in the last search is reset with a click and leaving the box:
    // the search changed, so "Recherche" can run it again without the criterion.
    void emptyingACountedBoxByClickEnablesTheSearch() {
        auto w = makeWindow();
        masterdata::SearchBox* box = w->searchBox(TFormCard::EmployeeNumber);
        // No demo card has employee 999, so the empty result proves that this criterion took part
        // in the search.
        typeInto(box, "999");
        w->BtnSearchClick();
        QCOMPARE(w->statusPanel(2), QStringLiteral("0"));
        QVERIFY(!w->searchButton()->isEnabled());
        QTest::mouseClick(box, Qt::LeftButton);
        // Moving the focus to another field is what makes the emptied box restore its placeholder
        // and stop counting.
        w->firstNameField()->setFocus();
        QCOMPARE(box->text(), QStringLiteral("#Empl"));
        QVERIFY(!box->counts());
        QVERIFY(w->searchButton()->isEnabled());
        w->BtnSearchClick();
        // With no criterion left the search is no longer limited to employee 999, so cards are
        // listed again.
        QVERIFY(w->statusPanel(2) != QStringLiteral("0"));
    }

    // The counts are text because they are compared with a status panel. An empty first name goes
    // with the rows that find no card, where the field has no record to show.
    void searchFindsCards_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("firstName");
        QTest::newRow("last name in lower case") << int(TFormCard::LastName) << "tremblay"
                                                 << "1"
                                                 << "Marie";
        QTest::newRow("accented last name in lower case") << int(TFormCard::LastName) << "côté"
                                                          << "1"
                                                          << "Luc";
        QTest::newRow("first name in capitals") << int(TFormCard::FirstName) << "JULIE"
                                                << "1"
                                                << "Julie";
        QTest::newRow("employee number") << int(TFormCard::EmployeeNumber) << "203"
                                         << "1"
                                         << "Patrick";
        QTest::newRow("card number") << int(TFormCard::CardNumber) << "5001"
                                     << "1"
                                     << "Jean";
        QTest::newRow("nothing matches") << int(TFormCard::LastName) << "Personne"
                                         << "0"
                                         << "";
        // A quote is a character of the name, not a way out of the selection.
        QTest::newRow("quote in the name finds nothing more") << int(TFormCard::LastName) << "x' or '1'='1"
                                                              << "0"
                                                              << "";
    }
    void searchFindsCards() {
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(QString, count);
        QFETCH(QString, firstName);
        auto w = makeWindow();
        typeInto(w->searchBox(TFormCard::SearchField(box)), typed);
        // A disabled button ignores the click, so this step also shows that typing enabled the
        // search.
        QTest::mouseClick(w->searchButton(), Qt::LeftButton);
        QCOMPARE(w->statusPanel(2), count);
        QCOMPARE(w->firstNameField()->text(), firstName);
    }

    // Typing into a search result that matched nothing begins no card: whatever comes next (a
    // search, a move, the navigator's rule), no record with blank keys reaches Card.DB, and the
    // next insert is not refused because of a hidden one.
    void typingIntoAnEmptyResultStoresNoCardWithBlankKeys_data() {
        QTest::addColumn<QString>("then");
        QTest::newRow("another search") << "search";
        QTest::newRow("Page Down") << "pageDown";
        QTest::newRow("Suivant") << "next";
        QTest::newRow("Accepter") << "post";
    }
    // Each row leaves the same empty result in a different way, after letters were typed into a
    // field that has no record behind it. The outcome must be the same: an unchanged record count,
    // browse state and no message.
    void typingIntoAnEmptyResultStoresNoCardWithBlankKeys() {
        QFETCH(QString, then);
        testing::RecordingPrompts prompts;
        // A second table object on the same file counts what is really stored, independent of the
        // window's current selection.
        db::Table cards(m_md->database(), "Card.DB");
        QVERIFY(!cards.open());
        const std::int64_t before = cards.recordCount();
        auto w = makeWindow();
        typeInto(w->searchBox(TFormCard::EmployeeNumber), "999");
        QTest::mouseClick(w->searchButton(), Qt::LeftButton);
        QCOMPARE(w->statusPanel(2), QStringLiteral("0"));
        QTest::mouseClick(w->firstNameField(), Qt::LeftButton);
        QTest::keyClicks(w->firstNameField(), "Zed");
        if (then == "search") {
            typeInto(w->searchBox(TFormCard::EmployeeNumber), "998");
            QTest::mouseClick(w->searchButton(), Qt::LeftButton);
        } else if (then == "pageDown") {
            QTest::keyClick(w->firstNameField(), Qt::Key_PageDown);
        } else {
            const auto button = then == "next" ? TDBNavPlus::Next : TDBNavPlus::Post;
            QTest::mouseClick(w->navigator()->button(button), Qt::LeftButton);
        }
        // The refresh brings this table object up to date with what the window may have written,
        // so that the count below can reveal a stray card.
        QVERIFY(!cards.refresh());
        QCOMPARE(cards.recordCount(), before);
        QCOMPARE(w->TblCard().state(), db::Table::State::Browse);
        QCOMPARE(prompts.errors, QStringList());
        // The navigator's Insert begins a card that waits for its keys instead of being stored.
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Insert), Qt::LeftButton);
        QCOMPARE(prompts.errors, QStringList());
        // Insert state means that the new card is begun but not posted. The cancel below discards
        // it, and the last count confirms that nothing was stored.
        QCOMPARE(w->TblCard().state(), db::Table::State::Insert);
        w->TblCard().cancel();
        QVERIFY(!cards.refresh());
        QCOMPARE(cards.recordCount(), before);
    }

    // The record keys of the data windows reach the navigator from an edit field.
    void recordKeysMoveFromAField_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("recordNumber");
        QTest::newRow("Page Down: next") << int(Qt::Key_PageDown) << int(Qt::NoModifier) << "2";
        QTest::newRow("Ctrl+Page Down: last") << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << "40";
        // The Page Up rows begin at record 40, so one step back gives 39 and Ctrl+Page Up gives 1.
        QTest::newRow("Page Up after the last: prior") << int(Qt::Key_PageUp) << int(Qt::NoModifier) << "39";
        QTest::newRow("Ctrl+Page Up after the last: first")
            << int(Qt::Key_PageUp) << int(Qt::ControlModifier) << "1";
    }
    void recordKeysMoveFromAField() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, recordNumber);
        auto w = makeWindow();
        w->lastNameField()->setFocus();
        // A new window opens on record 1, where Page Up could show no movement. The test therefore
        // jumps to the last card first.
        if (key == Qt::Key_PageUp)
            QTest::keyClick(w->lastNameField(), Qt::Key_PageDown, Qt::ControlModifier);
        QTest::keyClick(w->lastNameField(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(w->statusPanel(1), recordNumber);
        QCOMPARE(w->statusPanel(2), QStringLiteral("40"));
        QCOMPARE(w->TblCard().state(), db::Table::State::Browse);
    }

    // Tab goes from the last field to the navigator, through its shown buttons, then to the
    // print button.
    void tabReachesTheNavigatorAfterTheLastField() {
        auto w = makeWindow();
        w->firstNameField()->setFocus();
        // Ends up as the widget that had the focus just before the first tool button, which the
        // test needs to tell where Tab came from.
        QWidget* before = nullptr;
        // Stops at the first QToolButton reached. The limit of 40 presses makes a broken tab order
        // fail at the check below instead of looping for ever.
        for (int i = 0; i < 40 && !qobject_cast<QToolButton*>(QApplication::focusWidget()); ++i) {
            before = QApplication::focusWidget();
            QTest::keyClick(before, Qt::Key_Tab);
        }
        QVERIFY(qobject_cast<QToolButton*>(QApplication::focusWidget()));
        QVERIFY(before && w->fieldArea()->isAncestorOf(before));  // from the card's last field
        QStringList reached{qobject_cast<QAbstractButton*>(QApplication::focusWidget())->text()};
        // Eight more presses after the first button give nine names: the eight navigator buttons
        // and then Imprimer. A widget that is no button is recorded as "?", so the comparison
        // shows where the order went wrong.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            auto* b = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            reached << (b ? b->text() : QString("?"));
        }
        QCOMPARE(reached, (QStringList{"Début", "Précedent", "Suivant", "Fin", "Insèrer", "Effacer",
                                       "Accepter", "Défaire", "Imprimer"}));
    }

    void aNameWithAnApostropheIsFoundAsTyped() {
        // Declared before the window, so the window is destroyed first and the card is removed
        // after it.
        ExtraCard extra(*m_md, 150, 5150, "D'Amours");
        auto w = makeWindow();
        typeInto(w->searchBox(TFormCard::LastName), "d'amours");
        QTest::mouseClick(w->searchButton(), Qt::LeftButton);
        QCOMPARE(w->statusPanel(2), QStringLiteral("1"));
        QCOMPARE(w->lastNameField()->text(), QStringLiteral("D'Amours"));
    }

    // Three ways to fail as a whole number: a letter among the digits, a decimal point, and eleven
    // digits that are well formed but exceed the field.
    void aNumberBoxWithoutAWholeNumberGivesNoSearch_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("letters") << "12a";
        QTest::newRow("decimal") << "1.5";
        QTest::newRow("too large for the field") << "99999999999";
    }
    void aNumberBoxWithoutAWholeNumberGivesNoSearch() {
        QFETCH(QString, typed);
        testing::RecordingPrompts prompts;
        auto w = makeWindow();
        // A first search that finds one card gives the refused one something to preserve. "Roy"
        // also stays in its box, so the second search has one good and one bad criterion and must
        // still be refused as a whole.
        typeInto(w->searchBox(TFormCard::LastName), "Roy");
        QTest::mouseClick(w->searchButton(), Qt::LeftButton);
        QCOMPARE(w->statusPanel(2), QStringLiteral("1"));
        typeInto(w->searchBox(TFormCard::EmployeeNumber), typed);
        QTest::mouseClick(w->searchButton(), Qt::LeftButton);
        QCOMPARE(prompts.errors.size(), 1);
        // The message has to quote the typed text and name the box in the clerk's words, since
        // several boxes may be filled at once.
        QVERIFY2(
            prompts.errors.first().contains(typed) && prompts.errors.first().contains("numéro d'employé"),
            qPrintable(prompts.errors.first()));
        // The previous selection stays.
        QCOMPARE(w->statusPanel(2), QStringLiteral("1"));
        QCOMPARE(w->lastNameField()->text(), QStringLiteral("Roy"));
    }

    // The table's key is the rule: a card that repeats another's key is refused at the post, and
    // the clerk's typing stays in the record.
    void aDuplicateCardIsAKeyViolationAndStaysInEdit() {
        testing::RecordingPrompts prompts;
        auto w = makeWindow();
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Next), Qt::LeftButton);
        const QString second = w->firstNameField()->text();
        // Give the second card the key of the first: same employee, card and department.
        db::Table& t = w->TblCard();
        // The table is changed directly and not through the fields. No value is refused on the
        // way, because the key is checked when the record is posted.
        QVERIFY(!t.edit());
        QVERIFY(!t.setValue("Num_emp", 100));
        QVERIFY(!t.setValue("Num_car", 5000));
        QVERIFY(!t.setValue("Num_dep", 20));
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Post), Qt::LeftButton);
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY2(prompts.errors.first().contains("Violation de clé"), qPrintable(prompts.errors.first()));
        // The refused post leaves the record open with the new numbers, card 5000 included, so the
        // clerk can correct them. Cancel then brings back the stored card 5001.
        QCOMPARE(t.state(), db::Table::State::Edit);
        QCOMPARE(t.value("Num_car").toInt(), 5000);
        QCOMPARE(w->firstNameField()->text(), second);
        t.cancel();
        QCOMPARE(t.value("Num_car").toInt(), 5001);
    }

    void aValueThatDoesNotFitIsRefusedNamingTheField() {
        testing::RecordingPrompts prompts;
        auto w = makeWindow();
        // keyFields() returns plain widgets. The fourth is expected to be the edit field of
        // Num_car, which the check of the message confirms, and the cast gives access to commit().
        ui::TDBEdit* card = qobject_cast<ui::TDBEdit*>(w->keyFields()[3]);
        QVERIFY(card);
        card->setFocus();
        card->selectAll();
        QTest::keyClicks(card, "99999999999");
        // commit() is called directly, so its false result can be checked along with the message.
        QVERIFY(!card->commit());
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY2(prompts.errors.first().contains("Num_car"), qPrintable(prompts.errors.first()));
        // Typing had already put the record into edit state and the refusal does not end it, hence
        // the cancel that follows.
        QCOMPARE(w->TblCard().state(), db::Table::State::Edit);
        w->TblCard().cancel();
    }
};

QTEST_MAIN(TFormCardTest)
#include "tformcard_test.moc"
