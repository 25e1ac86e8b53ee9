/*
 * Edits the date settings of the shared system record, which stays the only holder of the chosen
 * format. A pick in either list first commits the date field, then combines the stored Date_format
 * with the picked part, writes the result back and redraws from the record. Nothing is posted
 * until the dialog closes, when done() posts the record and resets the data module once.
 */
#include "tformsystem.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "core/masterdata.h"
#include "core/systemsettings.h"
#include "db/table.h"
#include "ui/dbedit.h"
#include "ui/prompts.h"
#include "ui/uicolors.h"

namespace chronodex::core {

TFormSystem::TFormSystem(TMasterData& md, QWidget* parent)
    : QDialog(parent),
      m_md(md),
      m_order(new QComboBox(this)),
      m_separator(new QComboBox(this)),
      m_format(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("FormSystem"));
    ui::paintBackground(this, ui::lightBlue());
    db::Table& system = md.TblSystem();
    // Stays false when opening fails; the message is shown and the window is still built, with
    // both lists blank.
    bool created = false;
    if (db::DbError e = systemsettings::openSystemRecord(system, &created))
        ui::showError(this, e.message);

    m_date = new ui::TDBEdit(&system, QStringLiteral("Date"), ui::TDBEdit::Kind::Date, this);
    m_shownFormat = md.dateFormat();
    // The field receives the address of the format, so it must point at a member and not at a
    // local of the constructor.
    m_date->setDateFormat(&m_shownFormat);
    m_order->addItems(systemsettings::orders());
    m_separator->addItems(systemsettings::separators());
    // On an existing record both lists start blank, and the read-only line shows the stored format
    // instead. Setting an index here writes nothing, because the slots listen to activated, which
    // only a user's pick emits.
    m_order->setCurrentIndex(created ? 0 : -1);
    m_separator->setCurrentIndex(created ? 0 : -1);
    m_format->setReadOnly(true);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Entrer la date de début d'une paie"), m_date);
    form->addRow(QStringLiteral("Format de la date"), m_order);
    form->addRow(QStringLiteral("Séparateur de date"), m_separator);
    form->addRow(QString(), m_format);
    auto* close = new QPushButton(QStringLiteral("OK"), this);
    form->addRow(QString(), close);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_order, &QComboBox::activated, this, &TFormSystem::chooseOrder);
    connect(m_separator, &QComboBox::activated, this, &TFormSystem::chooseSeparator);
    showFormat();
    setFixedSize(sizeHint());
}

QString TFormSystem::formatText() const {
    return m_format->text();
}

void TFormSystem::showFormat() {
    const QString format = m_md.TblSystem().value(QStringLiteral("Date_format")).toText();
    m_format->setText(format);
    // With no stored format, the date field keeps the format taken from the data module in the
    // constructor.
    if (!format.isEmpty()) {
        m_shownFormat = db::DateFormat::fromSetting(format);
        m_date->setDateFormat(&m_shownFormat);
    }
}

void TFormSystem::writeFormat(const QString& format) {
    if (db::DbError e = m_md.TblSystem().setValue(QStringLiteral("Date_format"), format))
        ui::showError(this, e.message);
    // Reads the record again even after a refused write, so the window shows what the record holds
    // and not what was picked.
    showFormat();
}

void TFormSystem::chooseOrder(int index) {
    // A date typed in the old format is read in it before the format changes.
    m_date->commit();
    const QString current = m_md.TblSystem().value(QStringLiteral("Date_format")).toText();
    writeFormat(systemsettings::withOrder(current, systemsettings::orders().value(index)));
}

void TFormSystem::chooseSeparator(int index) {
    m_date->commit();
    const QString current = m_md.TblSystem().value(QStringLiteral("Date_format")).toText();
    writeFormat(systemsettings::withSeparator(current, systemsettings::separators().value(index)));
}

void TFormSystem::done(int result) {
    // OK, Escape and the window's close button all end up here, so each of them posts. The flag
    // keeps a second call from posting and resetting again.
    if (!m_closed) {
        m_closed = true;
        m_date->commit();
        db::Table& system = m_md.TblSystem();
        if (system.state() != db::Table::State::Browse) {
            if (db::DbError e = system.post()) {
                ui::showError(this, e.message);
                // A refused post drops the pending edits, so the reset below does not meet a
                // record still being edited and the window can close.
                system.cancel();
            }
        }
        if (db::DbError e = m_md.MasterReset())
            ui::showError(this, e.message);
    }
    QDialog::done(result);
}

}  // namespace chronodex::core
