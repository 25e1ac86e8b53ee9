/*
 * Edits the language held in System.db through a cursor that belongs to the dialog alone. The
 * constructor opens that cursor, puts its first record into edit mode and binds the combo box to
 * it, and the caption beside the box is read back from the same record. OK posts the record before
 * accepting. Every way out through done() then cancels what is still pending and closes the
 * cursor.
 */
#include "tdlglangchange.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/masterdata.h"
#include "db/table.h"
#include "ui/dblookupcombo.h"
#include "ui/prompts.h"
#include "ui/screenplacement.h"
#include "ui/uicolors.h"

namespace chronodex::core {

TDlgLangChange::TDlgLangChange(TMasterData& md, QWidget* parent)
    : QDialog(parent), m_system(std::make_unique<db::Table>(md.database(), QStringLiteral("System.db"))) {
    setWindowTitle(QStringLiteral("Change Language"));
    ui::paintBackground(this, ui::lightBlue());
    // Each step runs when the one before it succeeded, so e holds the first failure. The window is
    // still built whole, and the message comes at the end.
    db::DbError e = m_system->open();
    if (!e)
        e = m_system->first();
    if (!e)
        e = m_system->edit();
    m_box = new ui::TDBLookupCombo(m_system.get(), QStringLiteral("Lang_id"), this);
    const QList<ui::LookupEntry> languages = ui::readLookupList(
        md.database(), QStringLiteral("Lang.DB"), QStringLiteral("Lang_id"),
        {QStringLiteral("Lang_id"), QStringLiteral("Language"), QStringLiteral("Zlanguage")}, {}, {},
        e ? nullptr : &e);
    // takeLast() removes Zlanguage from the texts, so the list shows Lang_id and Language and the
    // caption goes to the label. This relies on Zlanguage being last in the field list above.
    QList<ui::LookupEntry> shown;
    for (ui::LookupEntry entry : languages) {
        m_captions.insert(entry.key.toText(), entry.texts.takeLast());
        shown << entry;
    }
    m_box->setEntries(shown);
    m_zlanguage = new QLabel(this);

    auto* column = new QVBoxLayout(this);
    auto* line = new QHBoxLayout;
    line->addWidget(m_box);
    line->addWidget(m_zlanguage, 1);
    column->addLayout(line);
    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Annuler"), this);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    // At the size of what it shows, its title whole: a window manager draws no resize strip
    // under a window that cannot be resized.
    column->setSizeConstraint(QLayout::SetFixedSize);
    ui::keepTitleWhole(this, column);

    connect(m_box, &ui::TDBLookupCombo::chosen, this, &TDlgLangChange::showZlanguage);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // A failed post leaves the dialog open, so the user can try again or cancel.
        if (db::DbError err = m_system->post()) {
            ui::showError(this, err.message);
            return;
        }
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    showZlanguage();
    if (e)
        ui::showError(parent, e.message);
}

TDlgLangChange::~TDlgLangChange() = default;

QString TDlgLangChange::zlanguage() const {
    return m_zlanguage->text();
}

void TDlgLangChange::showZlanguage() {
    // An id that is not in Lang.DB gives an empty caption.
    m_zlanguage->setText(m_captions.value(m_system->value(QStringLiteral("Lang_id")).toText()));
}

void TDlgLangChange::done(int result) {
    // Closing closes the cursor, which drops a choice that was not posted.
    m_system->cancel();
    m_system->close();
    QDialog::done(result);
}

}  // namespace chronodex::core
