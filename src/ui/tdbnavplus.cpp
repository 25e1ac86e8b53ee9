/*
 * Runs a row of tool buttons that act on the attached table. Clicks and record keys meet in
 * clickButton(), which does nothing without an open table; otherwise it announces the action, has
 * a delete confirmed, performs it and emits either failed or clicked. Changes of caption, layout,
 * spacing or margin end in evenWidths(), so that the buttons stay equally wide, and the arrow keys
 * move the focus along the row.
 */
#include "tdbnavplus.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

#include "db/table.h"
#include "prompts.h"

namespace chronodex::ui {

namespace {

QStyle::StandardPixmap pictureOf(int button) {
    static const QStyle::StandardPixmap pictures[] = {
        QStyle::SP_MediaSkipBackward,      QStyle::SP_MediaSeekBackward,   QStyle::SP_MediaSeekForward,
        QStyle::SP_MediaSkipForward,       QStyle::SP_FileDialogNewFolder, QStyle::SP_TrashIcon,
        QStyle::SP_FileDialogDetailedView, QStyle::SP_DialogApplyButton,   QStyle::SP_DialogCancelButton,
        QStyle::SP_BrowserReload};
    // No range check: the index must be a button number below kButtonCount, and the pictures stand
    // in button order.
    return pictures[button];
}

}  // namespace

TDBNavPlus::TDBNavPlus(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);
    for (int i = 0; i < kButtonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setIcon(style()->standardIcon(pictureOf(i)));
        b->setAutoRaise(false);
        // Reached by Tab after the window's fields; a click leaves the focus in the field typed in.
        b->setFocusPolicy(Qt::TabFocus);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        m_buttons[i] = b;
        row->addWidget(b);
        // The button number is captured by value, since the loop variable is gone when the click
        // comes.
        connect(b, &QToolButton::clicked, this, [this, i] { clickButton(NavButton(i)); });
    }
    // Asked through prompts() at the time of the click, so a handler installed later still answers
    // it.
    m_confirmDelete = [this] {
        return prompts().question(this, QStringLiteral("Confirmation"),
                                  QStringLiteral("Supprimer cet enregistrement ?"));
    };
    // An empty list gives every button its default caption. The loop above must have made all the
    // buttons first.
    setCaptions({});
    updateButtons();
}

QStringList TDBNavPlus::defaultCaptions() {
    return {QStringLiteral("First"),  QStringLiteral("Prior"),  QStringLiteral("Next"),
            QStringLiteral("Last"),   QStringLiteral("Insert"), QStringLiteral("Delete"),
            QStringLiteral("Edit"),   QStringLiteral("Accept"), QStringLiteral("Undo"),
            QStringLiteral("Refresh")};
}

void TDBNavPlus::setCaptions(const QStringList& captions) {
    const QStringList defaults = defaultCaptions();
    // A short list is filled up from the defaults: with nine captions the tenth button reads
    // "Refresh".
    for (int i = 0; i < kButtonCount; ++i)
        m_buttons[i]->setText(i < captions.size() ? captions[i] : defaults[i]);
    evenWidths();
}

void TDBNavPlus::evenWidths() {
    // Every button as wide as the widest caption needs, and no wider: a bar of equal buttons
    // that keeps its size however wide the window is.
    int widest = 0;
    for (QToolButton* b : m_buttons) {
        // Lifts the fixed width set by an earlier call before measuring. Hidden buttons are
        // measured too, so showing one later does not change the width. Hints of 60, 72 and 50
        // make every button 80 wide.
        b->setMinimumWidth(0);
        b->setMaximumWidth(QWIDGETSIZE_MAX);
        widest = std::max(widest, b->sizeHint().width());
    }
    for (QToolButton* b : m_buttons)
        b->setFixedWidth(widest + 8);
}

QStringList TDBNavPlus::captions() const {
    QStringList out;
    for (QToolButton* b : m_buttons)
        out << b->text();
    return out;
}

void TDBNavPlus::setHints(const QStringList& hints) {
    // Buttons beyond the end of the list keep the tooltip they had.
    for (int i = 0; i < kButtonCount && i < hints.size(); ++i)
        m_buttons[i]->setToolTip(hints[i]);
}

void TDBNavPlus::setLayout(Layout layout) {
    m_layout = layout;
    updateButtons();
}

void TDBNavPlus::setSpacing(int spacing) {
    m_spacing = spacing;
    updateButtons();
}

void TDBNavPlus::setMargin(int margin) {
    m_margin = margin;
    updateButtons();
}

void TDBNavPlus::updateButtons() {
    // Qt places picture and caption itself; the layout picks the style and the spacing and
    // margin become the button's padding (-1: Qt's own even spread and centring).
    const Qt::ToolButtonStyle style = (m_layout == GlyphTop || m_layout == GlyphBottom)
                                          ? Qt::ToolButtonTextUnderIcon
                                          : Qt::ToolButtonTextBesideIcon;
    // Only the margin gives the padding its size; a spacing of 0 or more merely switches it on.
    // Margin -1 with spacing 3 gives 2px, margin 4 gives 4px, and both at -1 give no style sheet.
    const QString padding = QStringLiteral("QToolButton { padding: %1px; }").arg(m_margin < 0 ? 2 : m_margin);
    for (QToolButton* b : m_buttons) {
        b->setToolButtonStyle(style);
        b->setLayoutDirection(m_layout == GlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
        b->setStyleSheet(m_margin < 0 && m_spacing < 0 ? QString() : padding);
    }
    evenWidths();
}

void TDBNavPlus::setVisibleButtons(const QList<NavButton>& buttons) {
    for (int i = 0; i < kButtonCount; ++i)
        m_buttons[i]->setVisible(buttons.contains(NavButton(i)));
}

void TDBNavPlus::clickButton(NavButton which) {
    if (!m_table || !m_table->isOpen())
        return;
    // Comes before the confirmation and the action, so that a listener can still write a field's
    // pending text into the record.
    emit aboutToAct(which);
    // Without a current record there is nothing to confirm and the action goes on unasked. A
    // refusal ends here with neither failed nor clicked emitted.
    if (which == Delete && m_table->hasRecord() && m_confirmDelete && !m_confirmDelete())
        return;
    // A failed action stops there, as an engine error stops the old navigator before its
    // click handler.
    if (db::DbError e = perform(which)) {
        emit failed(e.message);
        return;
    }
    emit clicked(which);
}

std::optional<TDBNavPlus::NavButton> TDBNavPlus::buttonForKey(int key, Qt::KeyboardModifiers modifiers) {
    // Keys of the numeric keypad carry an extra modifier; without masking it, their Page Down
    // would match neither branch.
    const Qt::KeyboardModifiers m = modifiers & ~Qt::KeypadModifier;
    if (m == Qt::NoModifier) {
        if (key == Qt::Key_PageDown)
            return Next;
        if (key == Qt::Key_PageUp)
            return Prior;
    } else if (m == Qt::ControlModifier) {
        if (key == Qt::Key_PageUp)
            return First;
        if (key == Qt::Key_PageDown)
            return Last;
        if (key == Qt::Key_Insert)
            return Insert;
    }
    return std::nullopt;
}

bool TDBNavPlus::handleKey(const QKeyEvent& event) {
    const std::optional<NavButton> which = buttonForKey(event.key(), event.modifiers());
    // isHidden() tells whether this button itself was hidden, so a key cannot trigger an action
    // the window took off its bar.
    if (!which || m_buttons[*which]->isHidden() || !m_buttons[*which]->isEnabled())
        return false;
    clickButton(*which);
    // The key counts as used even when clickButton() did nothing for want of an open table.
    return true;
}

void TDBNavPlus::keyPressEvent(QKeyEvent* event) {
    const int step = event->key() == Qt::Key_Right ? 1 : event->key() == Qt::Key_Left ? -1 : 0;
    int at = -1;
    for (int i = 0; i < kButtonCount; ++i)
        if (m_buttons[i]->hasFocus())
            at = i;
    if (step == 0 || at < 0 || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Skips hidden and disabled buttons: with button 6 hidden, Right on button 5 goes to button 7.
    // At either end the focus stays where it is, and the key is still accepted.
    for (int i = at + step; i >= 0 && i < kButtonCount; i += step)
        if (!m_buttons[i]->isHidden() && m_buttons[i]->isEnabled()) {
            m_buttons[i]->setFocus(Qt::TabFocusReason);
            break;
        }
    event->accept();
}

db::DbError TDBNavPlus::perform(NavButton which) {
    // An installed action replaces the table operations entirely, though clickButton() still
    // requires an open table.
    if (m_action)
        return m_action(which);
    db::Table& t = *m_table;
    switch (which) {
        case First:
            return t.first();
        case Prior:
            return t.prior();
        case Next:
            return t.next();
        case Last:
            return t.last();
        case Insert:
            return t.insert();
        case Delete:
            // A new record not yet posted can be removed as well. With neither a record nor an
            // insert this succeeds without doing anything, so clicked is still emitted.
            return t.hasRecord() || t.state() == db::Table::State::Insert ? t.remove() : db::DbError{};
        case Edit:
            return t.edit();
        case Post:
            // In Browse state there is nothing to post, which counts as success rather than an
            // error.
            return t.state() == db::Table::State::Browse ? db::DbError{} : t.post();
        case Cancel:
            t.cancel();
            return {};
        case Refresh:
            return t.refresh();
    }
    return {};
}

}  // namespace chronodex::ui
