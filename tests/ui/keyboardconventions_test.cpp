/*
 * Drives real Qt widgets with simulated keys and focus changes to check which focused buttons
 * Return or Enter clicks, and whether focus paints a mark along a control's left edge. The
 * conventions are installed once on the application before the first test, so each test just
 * builds a small window, waits until it is active and moves the focus. Key tests count clicked
 * signals with a spy, while the mark test compares pixel counts of the same control without and
 * with the focus.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/keyboardconventions.h"
#include "ui/keynavigation.h"

using namespace chronodex;

namespace {

// Pixels of the text colour along the middle of the control's left edge, where the mark runs.
int markPixels(QWidget* control) {
    const QImage image = control->grab().toImage();
    // Only exact matches with this colour count below, so blended or antialiased pixels are left
    // out.
    const QColor ink = control->palette().color(QPalette::WindowText);
    int count = 0;
    // Skips the top and bottom quarters, where a frame or rounded corner could disturb the count.
    // A height of 24 scans rows 6 to 17, which is 12 rows.
    for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y)
        for (int x = 0; x < ui::FocusMarkStyle::kMarkWidth; ++x)
            if (image.pixelColor(x, y) == ink)
                ++count;
    return count;
}

}  // namespace

class KeyboardConventionsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs initTestCase() once before the other tests, so the conventions are in place for
    // all of them.
    void initTestCase() { ui::installKeyboardConventions(*qApp); }

    // Enter and Return press a focused push or tool button in any window, not only in dialogs.
    void enterPressesAFocusedButton_data() {
        QTest::addColumn<bool>("toolButton");
        QTest::addColumn<int>("key");
        QTest::newRow("push button, Return") << false << int(Qt::Key_Return);
        QTest::newRow("push button, keypad Enter") << false << int(Qt::Key_Enter);
        QTest::newRow("tool button, Return") << true << int(Qt::Key_Return);
    }
    void enterPressesAFocusedButton() {
        QFETCH(bool, toolButton);
        QFETCH(int, key);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* field = new QLineEdit(&window);
        // The cast gives both branches a common type, as a QToolButton pointer and a QPushButton
        // pointer do not convert to each other.
        QAbstractButton* button = toolButton ? static_cast<QAbstractButton*>(new QToolButton(&window))
                                             : new QPushButton(QStringLiteral("Recherche"), &window);
        column->addWidget(field);
        column->addWidget(button);
        window.show();
        // Keyboard focus takes effect only in the active window, so setFocus() has to come after
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy pressed(button, &QAbstractButton::clicked);
        button->setFocus();
        QTest::keyClick(button, Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::KeyboardModifiers());
        // Exactly one click is expected, so a key handled twice fails here as well as one that is
        // ignored.
        QCOMPARE(pressed.size(), 1);
        // In a field Enter is the field's, and a disabled button is not pressed.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        // The focus stays in the field from here on; keyClick() sends the key straight to the
        // disabled button. The spy's count is cumulative, so a final 1 means neither later key
        // added a click.
        button->setEnabled(false);
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(pressed.size(), 1);
    }

    // A button whose Enter moves on (the data windows' rule) keeps that rule.
    void aButtonWhoseEnterMovesOnIsNotPressed() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* button = new QToolButton(&window);
        auto* after = new QLineEdit(&window);
        column->addWidget(button);
        column->addWidget(after);
        ui::KeyNavigation keys;
        keys.attach(button, ui::KeyNavigation::EnterOnly);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy pressed(button, &QAbstractButton::clicked);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(pressed.size(), 0);
        // Zero clicks would also result from a key that did nothing; the moved focus shows that
        // Return was acted on.
        QCOMPARE(QApplication::focusWidget(), after);
    }

    // Every kind of control that takes the focus by Tab shows a clear mark while it has it, and
    // none without.
    void aFocusedControlShowsTheMark_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"push button", "tool button", "check box", "radio button", "drop-down"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void aFocusedControlShowsTheMark() {
        QFETCH(QString, kind);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* other = new QLineEdit(&window);
        QWidget* control = nullptr;
        if (kind == "push button")
            control = new QPushButton(QStringLiteral("Recherche"), &window);
        else if (kind == "tool button")
            control = new QToolButton(&window);
        else if (kind == "check box")
            control = new QCheckBox(QStringLiteral("Visualiser avant d'imprimer"), &window);
        else if (kind == "radio button")
            control = new QRadioButton(QStringLiteral("Chemin d'origine"), &window);
        else {
            // Any kind not named above ends up here, so a new data row needs its own branch or it
            // will silently test a combo box.
            auto* box = new QComboBox(&window);
            box->addItems({QStringLiteral("1"), QStringLiteral("2")});
            control = box;
        }
        column->addWidget(other);
        column->addWidget(control);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Parks the focus on the neighbour first, so the unmarked count comes from the same shown,
        // active window as the marked one.
        other->setFocus();
        const int without = markPixels(control);
        control->setFocus(Qt::TabFocusReason);
        QVERIFY(control->hasFocus());
        const int with = markPixels(control);
        // About the number of pixels markPixels() can visit. With a height of 24 and a mark 3
        // wide, say, it is 12 * 3 = 36, so the focused control needs at least 32 and the unfocused
        // one must stay below 18.
        const int edge = control->height() / 2 * ui::FocusMarkStyle::kMarkWidth;
        QVERIFY2(with >= edge * 9 / 10, qPrintable(QString("%1 of %2 pixels").arg(with).arg(edge)));
        QVERIFY2(without < edge / 2, qPrintable(QString("%1 of %2 pixels").arg(without).arg(edge)));
    }
};

QTEST_MAIN(KeyboardConventionsTest)
#include "keyboardconventions_test.moc"
