/*
 * Edits one department at a time through two edits and a check box bound to a table the window
 * owns. The controls are created with that table, so it is built first, in the initializer list.
 * The base class receives the table through setMainTable once the controls exist. A failed open or
 * move does not stop construction; the message is shown when the window is complete.
 */
#include "tformdept.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QMdiArea>

#include "core/masterdata.h"
#include "db/table.h"
#include "ui/dbcheckbox.h"
#include "ui/dbedit.h"
#include "ui/prompts.h"

namespace chronodex::masterdata {

TFormDept::TFormDept(core::TMasterData& md, QWidget* parent)
    : ui::TDataWindow(md, parent),
      m_table(std::make_unique<db::Table>(md.database(), QStringLiteral("Departement.db"))) {
    setWindowTitle(QStringLiteral("FormDept"));
    db::DbError e = m_table->open();
    if (!e)
        e = m_table->first();
    m_number =
        new ui::TDBEdit(m_table.get(), QStringLiteral("Num_dep"), ui::TDBEdit::Kind::Integer, fieldArea());
    m_name = new ui::TDBEdit(m_table.get(), QStringLiteral("Nom_dep"), ui::TDBEdit::Kind::Text, fieldArea());
    m_name->setMaxLength(25);
    m_exclude = new ui::TDBCheckBox(m_table.get(), QStringLiteral("CExclude"),
                                    QStringLiteral("Exclure du rapport"), fieldArea());
    auto* form = new QFormLayout(fieldArea());
    form->addRow(QStringLiteral("Numéro du département"), m_number);
    form->addRow(QStringLiteral("Nom du département"), m_name);
    // The check box brings its own caption, so the label side stays empty.
    form->addRow(QString(), m_exclude);
    // Wide enough for what the fields hold: a department number, a name of 25 characters.
    const QFontMetrics metrics(m_name->font());
    m_number->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("0000000000")) + 16);
    m_name->setFixedWidth(metrics.averageCharWidth() * 25 + 16);
    bindKeys(m_number);
    bindKeys(m_name);
    bindKeys(m_exclude);
    setMainTable(m_table.get());
    setStatusLabel(QStringLiteral("Department"));
    setFocusProxy(m_number);
    m_number->setFocus();
    if (e)
        ui::showError(this, e.message);
}

TFormDept::~TFormDept() = default;

void TFormDept::open(core::TMasterData& md, QMdiArea* frame) {
    auto* window = new TFormDept(md);
    ui::TDataWindow::openInFrame(frame, window, true);
    // The constructor's setFocus ran before the window was in the frame, so it is repeated here.
    window->m_number->setFocus();
}

}  // namespace chronodex::masterdata
