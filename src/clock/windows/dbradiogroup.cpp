/*
 * Keeps a column of radio buttons and one text field in step, in both directions. A click writes
 * the item's text through the field link, and the link's reload callback runs showValue() to check
 * the matching button. Button ids are the item indexes, which ties the two directions together.
 */
#include "dbradiogroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include "db/table.h"
#include "ui/fieldlink.h"

namespace chronodex::clock {

DbRadioGroup::DbRadioGroup(db::Table* table, const QString& field, const QString& caption,
                           const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent),
      m_link(new ui::FieldLink(table, field, this)),
      m_items(items),
      m_buttons(new QButtonGroup(this)) {
    auto* layout = new QGridLayout(this);
    // Rounds up so that the columns fill downwards: 5 items in 2 columns give (5 + 2 - 1) / 2 = 3
    // rows, so item 3 starts the second column.
    const int perColumn = qMax(1, static_cast<int>((items.size() + columns - 1) / qMax(1, columns)));
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        m_buttons->addButton(button, i);
        layout->addWidget(button, i % perColumn, i / perColumn);
    }
    m_buttons->setExclusive(true);
    m_link->setReload([this] { showValue(); });
    // Only clicks arrive here, click() included; setChecked() in showValue() does not, so showing
    // a value never writes it back.
    connect(m_buttons, &QButtonGroup::idClicked, this, [this](int id) {
        if (m_link->value().toText() != m_items.value(id) &&
            !m_link->write(db::Value(m_items.value(id)), this))
            showValue();
        emit changed();
    });
}

QString DbRadioGroup::chosen() const {
    const int id = m_buttons->checkedId();
    return id >= 0 ? m_items.value(id) : QString();
}

QRadioButton* DbRadioGroup::button(int index) const {
    return qobject_cast<QRadioButton*>(m_buttons->button(index));
}

void DbRadioGroup::choose(int index) {
    if (QRadioButton* b = button(index))
        b->click();
}

void DbRadioGroup::showValue() {
    // A text that is not among the items gives -1, which matches no button id, so every button
    // ends up cleared.
    const int index = static_cast<int>(m_items.indexOf(m_link->value().toText()));
    // An exclusive group cannot show "none chosen": it is lifted while the buttons are cleared.
    m_buttons->setExclusive(false);
    for (QAbstractButton* b : m_buttons->buttons())
        b->setChecked(m_buttons->id(b) == index);
    m_buttons->setExclusive(true);
}

}  // namespace chronodex::clock
