#include "tdatawindow.h"

#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/table.h"
#include "dbedit.h"
#include "printwindow.h"
#include "prompts.h"
#include "uicolors.h"

namespace chronodex::ui {

TDataWindow::TDataWindow(QWidget* parent) : QWidget(parent), m_keys(new KeyNavigation(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_fieldArea = new QWidget(this);
    paintBackground(m_fieldArea, lightBlue());
    column->addWidget(m_fieldArea, 1);

    auto* bar = new QWidget(this);
    paintBackground(bar, mainBlue());
    auto* barRow = new QHBoxLayout(bar);
    m_navigator = new TDBNavPlus(bar);
    m_navigator->setCaptions({QStringLiteral("Début"), QStringLiteral("Précedent"), QStringLiteral("Suivant"),
                              QStringLiteral("Fin"), QStringLiteral("Insèrer"), QStringLiteral("Effacer"),
                              QStringLiteral("Edit"), QStringLiteral("Accepter"), QStringLiteral("Défaire")});
    m_navigator->setHints({QStringLiteral("Première"), QStringLiteral("Enregistrement précedent"),
                           QStringLiteral("Enregistrement Suivant"), QStringLiteral("Fin"),
                           QStringLiteral("Insèrer un enregistrement"),
                           QStringLiteral("Effacer un enregistrement"), QStringLiteral("Edit"),
                           QStringLiteral("Accepter les modifications"),
                           QStringLiteral("Défaire les modifications")});
    m_navigator->setSpacing(-1);
    m_navigator->setVisibleButtons({TDBNavPlus::First, TDBNavPlus::Prior, TDBNavPlus::Next, TDBNavPlus::Last,
                                    TDBNavPlus::Insert, TDBNavPlus::Delete, TDBNavPlus::Post,
                                    TDBNavPlus::Cancel});
    barRow->addWidget(m_navigator, 1);
    m_print = new QPushButton(QStringLiteral("Imprimer"), bar);
    barRow->addWidget(m_print);
    column->addWidget(bar);

    auto* status = new QWidget(this);
    paintBackground(status, mainBlue());
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(4, 2, 4, 2);
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(status);
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        m_panels[i]->setMinimumWidth(120);
        statusRow->addWidget(m_panels[i], i == 3 ? 1 : 0);
    }
    m_panels[3]->setText(QStringLiteral("Status"));
    column->addWidget(status);

    // The navigator's buttons take no focus, so a field being typed in has not written its text.
    connect(m_navigator, &TDBNavPlus::aboutToAct, this, [this] {
        if (auto* edit = qobject_cast<TDBEdit*>(focusWidget()))
            edit->commit();
    });
    connect(m_navigator, &TDBNavPlus::clicked, this, &TDataWindow::DBNavigator1Click);
    connect(m_navigator, &TDBNavPlus::failed, this, [this](const QString& message) {
        showError(this, message);
        refreshStatus();
    });
    connect(m_print, &QPushButton::clicked, this, [this] { printWindowImage(this); });
}

void TDataWindow::setMainTable(db::Table* table) {
    m_table = table;
    m_navigator->setTable(table);
    if (table)
        connect(table, &db::Table::scrolled, this, &TDataWindow::refreshStatus);
    refreshStatus();
}

void TDataWindow::setStatusLabel(const QString& label) {
    m_panels[0]->setText(label);
}

void TDataWindow::setStatusText(const QString& text) {
    m_panels[3]->setText(text);
}

void TDataWindow::refreshStatus() {
    if (!m_table || !m_table->isOpen())
        return;
    m_panels[1]->setText(QString::number(m_table->recNo()));
    m_panels[2]->setText(QString::number(m_table->recordCount()));
}

void TDataWindow::bindKeys(QWidget* control, KeyNavigation::Keys keys) {
    m_keys->attach(control, keys);
}

void TDataWindow::DBNavigator1Click(TDBNavPlus::NavButton) {
    if (!m_table || !m_table->isOpen())
        return;
    // Editing a table without a record starts a new one: after an insert, or after the last
    // record was deleted, this stores an empty record at once.
    db::DbError e = m_table->edit();
    if (!e)
        e = m_table->post();
    if (e)
        showError(this, e.message);
    refreshStatus();
}

QMdiSubWindow* TDataWindow::openInFrame(QMdiArea* frame, TDataWindow* window, bool maximized) {
    QMdiSubWindow* sub = frame->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    if (maximized)
        sub->showMaximized();
    else
        sub->show();
    return sub;
}

}  // namespace chronodex::ui
