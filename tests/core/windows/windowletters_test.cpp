// The windows of our own (and the button of our own in the punch window) that open inside the main window: the main window's menu bar holds Alt
// and a letter for each of its menus, so a button or label of such a window that marks the same
// letter is never reached (Alt+R in the closing window opened Rapports instead of Rouvrir).
#include <QAbstractButton>
#include <QLabel>
#include <QMenuBar>
#include <QMdiArea>
#include <QTest>
#include <memory>

#include "../../support/windowtestsupport.h"
#include "menulanguage.h"
#include "core/masterdata.h"
#include "core/windows/tformmain.h"
#include "punch/windows/tformcloture.h"
#include "punch/windows/tformjournal.h"
#include "punch/windows/tformpunch.h"
#include "punch/windows/tformrevue.h"
#include "tools/windows/tformcalendar.h"

using namespace chronodex;

namespace {

// Each marked letter of the window's buttons and labels, with the text that marks it.
QList<QPair<QChar, QString>> windowLetters(const QWidget& window) {
    QList<QPair<QChar, QString>> out;
    for (const QAbstractButton* b : window.findChildren<QAbstractButton*>())
        if (const QChar c = testing::mnemonicLetter(b->text()); !c.isNull())
            out.append({c, b->text()});
    for (const QLabel* l : window.findChildren<QLabel*>())
        if (const QChar c = testing::mnemonicLetter(l->text()); !c.isNull())
            out.append({c, l->text()});
    return out;
}

}  // namespace

class WindowLettersTest : public QObject {
    Q_OBJECT
private slots:
    void ownWindowsMarkNoLetterOfTheMenuBar_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("French") << "FR";
        QTest::newRow("English") << "EN";
    }
    void ownWindowsMarkNoLetterOfTheMenuBar() {
        QFETCH(QString, language);
        testing::DemoFolder demo;
        QVERIFY(demo.make());
        core::TMasterData md(demo.aliases);
        QVERIFY(testing::useLanguage(md, language));
        core::TFormMain main(md);
        QVERIFY(main.FormCreate());
        QSet<QChar> menuLetters;
        for (const QAction* a : main.menuBar()->actions())
            if (a->isVisible() && !a->isSeparator())
                menuLetters.insert(testing::mnemonicLetter(a->text()));
        QVERIFY(menuLetters.size() >= 5);

        md.selection.branch = 1;
        md.selection.firstDate = QDate(2026, 12, 14);
        md.selection.lastDate = QDate(2026, 12, 27);
        std::vector<std::unique_ptr<QWidget>> windows;
        windows.push_back(std::make_unique<punch::TFormCloture>(md));
        windows.push_back(std::make_unique<punch::TFormJournal>(md));
        windows.push_back(std::make_unique<punch::TFormRevue>(md, nullptr, nullptr));
        windows.push_back(std::make_unique<punch::TFormPunch>(md, nullptr));  // its history button
        windows.push_back(std::make_unique<tools::TFormCalendar>(tools::CalendarKind::Month, QDate(2026, 12, 15),
                                                                 QDate(), QDate()));
        for (const auto& window : windows) {
            const QString name = QString::fromLatin1(window->metaObject()->className());
            QSet<QChar> own;
            for (const auto& [letter, text] : windowLetters(*window)) {
                QVERIFY2(!menuLetters.contains(letter), qPrintable(name + QStringLiteral(": ") + text));
                QVERIFY2(!own.contains(letter), qPrintable(name + QStringLiteral(": ") + text + " twice"));
                own.insert(letter);
            }
        }
    }
};

QTEST_MAIN(WindowLettersTest)
#include "windowletters_test.moc"
