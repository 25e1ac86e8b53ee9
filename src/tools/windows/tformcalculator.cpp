/*
 * Builds the calculator window and runs its cycle of typing, working out and carrying on. Enter or
 * the "Calculer" button leads to calculate(), which hands the line to evaluateLine() and shows
 * either both forms of the result or the error. The labels themselves hold the last result: the
 * accessors read their text, and the tape line and the next entry are built from it.
 */
#include "tformcalculator.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "tools/hourscalculator.h"
#include "ui/uicolors.h"

namespace chronodex::tools {

TFormCalculator::TFormCalculator(const QLocale& locale, QWidget* parent) : QWidget(parent), m_locale(locale) {
    setWindowTitle(QStringLiteral("Calculatrice"));
    ui::paintBackground(this, ui::lightBlue());
    m_entry = new QLineEdit(this);
    m_entry->setPlaceholderText(QStringLiteral("7:30 + 8:15 - 0:45   ou   37,5 * 15,25"));
    m_entry->setToolTip(
        QStringLiteral("Nombres décimaux ou durées h:mm ; + - * / et parenthèses. "
                       "Entrée calcule, Échap efface."));
    // The filter sees the keys before the entry does, which is how Enter and Escape get their
    // meaning here.
    m_entry->installEventFilter(this);
    m_decimal = new QLabel(this);
    m_hours = new QLabel(this);
    for (QLabel* l : {m_decimal, m_hours}) {
        l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        l->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt;"));
    }
    m_error = new QLabel(this);
    m_error->setStyleSheet(QStringLiteral("color: darkred;"));
    m_error->setWordWrap(true);  // a long reason takes two lines instead of being cut
    m_tape = new QListWidget(this);
    // The tape never takes the keyboard, so a click on it leaves the user typing in the entry.
    m_tape->setFocusPolicy(Qt::NoFocus);
    auto* calc = new QPushButton(QStringLiteral("&Calculer"), this);
    auto* clear = new QPushButton(QStringLiteral("&Effacer"), this);
    connect(calc, &QPushButton::clicked, this, &TFormCalculator::calculate);
    // "Effacer" starts afresh: the line, the results and the lines worked out before.
    connect(clear, &QPushButton::clicked, this, [this] {
        m_entry->clear();
        m_error->clear();
        m_decimal->clear();
        m_hours->clear();
        m_tape->clear();
        // The click may have left the focus on the button; this lets the user type the next line
        // at once.
        m_entry->setFocus();
    });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Calcul :"), m_entry);
    form->addRow(QStringLiteral("Heures décimales :"), m_decimal);
    form->addRow(QStringLiteral("Heures (h:mm) :"), m_hours);
    form->addRow(QString(), m_error);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(calc);
    buttons->addWidget(clear);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(m_tape, 1);
    // Giving the focus to the window gives it to the entry.
    setFocusProxy(m_entry);
    resize(420, 360);
}

// Empty until a line has been worked out, and again after a line that failed or after "Effacer".
QString TFormCalculator::decimalResult() const {
    return m_decimal->text();
}
QString TFormCalculator::hoursResult() const {
    return m_hours->text();
}
QString TFormCalculator::errorText() const {
    return m_error->text();
}

// The calculator is made without a parent because the subwindow that addSubWindow() wraps around
// it becomes its owner.
void TFormCalculator::open(QMdiArea* frame) {
    auto* window = new TFormCalculator;
    QMdiSubWindow* sub = frame->addSubWindow(window);
    // Without this, closing would only hide the subwindow, and each opening would leave another
    // one in the frame.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    sub->show();
    window->m_entry->setFocus();
}

// Returning true stops the key here. Both the main Enter key and the keypad's are caught.
bool TFormCalculator::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_entry && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            calculate();
            return true;
        }
        // Escape is milder than "Effacer": the last results and the tape stay.
        if (key == Qt::Key_Escape) {
            m_entry->clear();
            m_error->clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormCalculator::calculate() {
    const QString line = m_entry->text().trimmed();
    const CalcResult r = evaluateLine(line);
    if (!r.ok) {
        // The results of the line before would read as the results of this one.
        m_decimal->clear();
        m_hours->clear();
        m_error->setText(r.error);
        return;
    }
    m_error->clear();
    m_decimal->setText(decimalText(r.value, m_locale));
    m_hours->setText(hoursText(r.value));
    // For "7:30 + 8:15 - 0:45" the value is 7.5 + 8.25 - 0.75 = 15, so the tape shows 15 and
    // 15:00, and the entry then holds "15:00" because the line had a duration. The next line
    // starts from this shown text, not from the exact value: "0:10 / 3" goes on as "0:03".
    m_tape->addItem(QStringLiteral("%1 = %2  (%3)").arg(line, m_decimal->text(), m_hours->text()));
    m_tape->scrollToBottom();
    // The result becomes the start of the next line, in the form the line was written in.
    m_entry->setText(r.hadTime ? m_hours->text() : m_decimal->text());
    // With the result selected, typing replaces it; moving the cursor first keeps it as the start
    // of the next line.
    m_entry->selectAll();
}

}  // namespace chronodex::tools
