#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include "ui/screenplacement.h"

using namespace chronodex;

// The alias window and the migration question opened at the screen's top-left corner: at
// start-up their parent, the main window, is not on screen yet.
class ScreenPlacementTest : public QObject {
    Q_OBJECT
private slots:
    void aDialogOverAHiddenMainWindowOpensInTheMiddleOfTheScreen() {
        QMainWindow main;
        QDialog dialog(&main);
        dialog.resize(300, 200);
        QCOMPARE(ui::shownOwner(&main), nullptr);
        ui::centreOnScreenUnlessOwnerShown(&dialog);
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        QVERIFY((dialog.frameGeometry().center() - screenCentre).manhattanLength() <= 2);
        // Qt keeps a position that was set when the dialog is shown.
        QVERIFY(dialog.testAttribute(Qt::WA_Moved));
    }

    // A dialog laid out at its controls' size cut its title ("Entre…ation").
    void aDialogFixedAtItsContentsIsAsWideAsItsTitle() {
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Entrer l'information"));
        auto* column = new QVBoxLayout(&dialog);
        column->setSizeConstraint(QLayout::SetFixedSize);
        column->addWidget(new QLabel(QStringLiteral("1"), &dialog));
        const int contents = dialog.sizeHint().width();
        ui::keepTitleWhole(&dialog, column);
        dialog.show();
        QVERIFY(ui::widthForTitle(&dialog) > contents);
        QVERIFY(dialog.width() >= ui::widthForTitle(&dialog));
        QVERIFY(ui::widthForTitle(&dialog) > dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()));
    }

    void aDialogOverAShownWindowIsLeftToQt() {
        QMainWindow main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(ui::shownOwner(&main), &main);
        QDialog dialog(&main);
        ui::centreOnScreenUnlessOwnerShown(&dialog);
        QVERIFY(!dialog.testAttribute(Qt::WA_Moved));
    }
};

QTEST_MAIN(ScreenPlacementTest)
#include "screenplacement_test.moc"
