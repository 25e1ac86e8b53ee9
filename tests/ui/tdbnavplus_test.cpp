/*
 * Exercises a navigator bar of ten buttons without a table behind it: how captions fall back to
 * defaults, how layout changes reach the buttons, and that a click is ignored. Each test builds
 * its own navigator, so no state passes between them.
 */
#include <QTest>
#include <QToolButton>

#include "ui/tdbnavplus.h"

using chronodex::ui::TDBNavPlus;

class TDBNavPlusTest : public QObject {
    Q_OBJECT
private slots:
    void captionsFillFromTheListAndKeepTheirDefaultsBeyondIt_data() {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("shown");
        const QStringList defaults = {"First",  "Prior", "Next",   "Last", "Insert",
                                      "Delete", "Edit",  "Accept", "Undo", "Refresh"};
        // An empty list brings back all ten defaults; a list of two replaces the first two and
        // leaves the other eight at their defaults.
        QTest::newRow("none") << QStringList() << defaults;
        QStringList shortList = {"Début", "Précedent"};
        QStringList mixed = defaults;
        mixed[0] = "Début";
        mixed[1] = "Précedent";
        QTest::newRow("two") << shortList << mixed;
        QStringList all;
        for (int i = 0; i < 10; ++i)
            all << QString::number(i);
        QTest::newRow("ten") << all << all;
    }
    void captionsFillFromTheListAndKeepTheirDefaultsBeyondIt() {
        QFETCH(QStringList, given);
        QFETCH(QStringList, shown);
        TDBNavPlus nav;
        // Overwrites every caption first, so the defaults expected below must be restored by the
        // next call and cannot simply be left over from construction.
        nav.setCaptions({"x", "x", "x", "x", "x", "x", "x", "x", "x", "x"});
        nav.setCaptions(given);
        QCOMPARE(nav.captions(), shown);
    }

    void propertiesUpdateEveryButton() {
        TDBNavPlus nav;
        QCOMPARE(nav.spacing(), 2);
        QCOMPARE(nav.margin(), -1);
        QCOMPARE(nav.layout(), TDBNavPlus::GlyphTop);
        for (int i = 0; i < TDBNavPlus::kButtonCount; ++i)
            QCOMPARE(nav.button(TDBNavPlus::NavButton(i))->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        nav.setLayout(TDBNavPlus::GlyphLeft);
        // Spacing changes after the layout, so the loop below also shows that the new spacing
        // leaves the button style alone.
        nav.setSpacing(-1);
        for (int i = 0; i < TDBNavPlus::kButtonCount; ++i)
            QCOMPARE(nav.button(TDBNavPlus::NavButton(i))->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    }

    void aNavigatorWithoutTableDoesNothing() {
        TDBNavPlus nav;
        int clicks = 0;
        // Sender and receiver live in the same thread, so the slot would run inside clickButton
        // and the count is final once that call returns.
        connect(&nav, &TDBNavPlus::clicked, this, [&] { ++clicks; });
        nav.clickButton(TDBNavPlus::Insert);
        QCOMPARE(clicks, 0);
    }
};

QTEST_MAIN(TDBNavPlusTest)
#include "tdbnavplus_test.moc"
