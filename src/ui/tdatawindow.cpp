#include "tdatawindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/masterdata.h"
#include "db/readscope.h"
#include "db/table.h"
#include "dbedit.h"
#include "printwindow.h"
#include "prompts.h"
#include "uicolors.h"

namespace chronodex::ui {

TDataWindow::TDataWindow(core::TMasterData& md, QWidget* parent)
    : QWidget(parent), m_md(md), m_keys(new KeyNavigation(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The controls keep their own size at the top left, as a form does; the light blue fills
    // the rest of the window.
    m_fieldHolder = new QWidget(this);
    paintBackground(m_fieldHolder, lightBlue());
    auto* holderGrid = new QGridLayout(m_fieldHolder);
    holderGrid->setContentsMargins(12, 12, 12, 12);
    m_fieldArea = new QWidget(m_fieldHolder);
    holderGrid->addWidget(m_fieldArea, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    column->addWidget(m_fieldHolder, 1);

    auto* bar = new QWidget(this);
    paintBackground(bar, mainBlue());
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(4, 2, 4, 2);
    m_navigator = new TDBNavPlus(bar);
    // Nine texts for ten buttons: Refresh keeps its default caption, but it is not among the
    // visible buttons below.
    m_navigator->setCaptions({QStringLiteral("Début"), QStringLiteral("Précedent"), QStringLiteral("Suivant"),
                              QStringLiteral("Fin"), QStringLiteral("Insèrer"), QStringLiteral("Effacer"),
                              QStringLiteral("Edit"), QStringLiteral("Accepter"), QStringLiteral("Défaire")});
    m_navigator->setHints({QStringLiteral("Première"), QStringLiteral("Enregistrement précedent"),
                           QStringLiteral("Enregistrement Suivant"), QStringLiteral("Fin"),
                           QStringLiteral("Insèrer un enregistrement"),
                           QStringLiteral("Effacer un enregistrement"), QStringLiteral("Edit"),
                           QStringLiteral("Accepter les modifications"),
                           QStringLiteral("Défaire les modifications")});
    // With the margin still at -1, this leaves the buttons without a padding style sheet.
    m_navigator->setSpacing(-1);
    m_navigator->setVisibleButtons({TDBNavPlus::First, TDBNavPlus::Prior, TDBNavPlus::Next, TDBNavPlus::Last,
                                    TDBNavPlus::Insert, TDBNavPlus::Delete, TDBNavPlus::Post,
                                    TDBNavPlus::Cancel});
    barRow->addWidget(m_navigator);
    barRow->addStretch(1);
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
    // A failed action sends no clicked signal, so the status is refreshed here.
    connect(m_navigator, &TDBNavPlus::failed, this, [this](const QString& message) {
        showError(this, message);
        refreshStatus();
    });
    connect(m_print, &QPushButton::clicked, this, [this] { printWindowImage(this); });

    connect(&m_md, &core::TMasterData::storeClosing, this, [this] {
        // A second closing signal must not run the release again: the table is already closed, so
        // m_mainKey would be cleared and not filled.
        if (!m_released) {
            releaseStore();
            m_released = true;
        }
    });
    connect(&m_md, &core::TMasterData::storeReopened, this, [this] {
        if (!m_released)
            return;
        m_released = false;
        if (db::DbError e = reopenStore())
            storeLost(e.message);
        refreshStatus();
    });
    connect(&m_md, &core::TMasterData::tablesUnavailable, this, [this](const QString& message) {
        // Only a window that has released its cursors is waiting for the store, so others ignore
        // this.
        if (m_released)
            storeLost(message);
    });
}

TDataWindow::~TDataWindow() = default;

void TDataWindow::setFieldAreaFills(bool fills) {
    auto* grid = static_cast<QGridLayout*>(m_fieldHolder->layout());
    // An empty alignment lets the area fill its grid cell; top left keeps it at its own size.
    grid->setAlignment(m_fieldArea, fills ? Qt::Alignment() : (Qt::AlignTop | Qt::AlignLeft));
}

QWidget* TDataWindow::topBar() {
    if (!m_topBar) {
        m_topBar = new QWidget(this);
        paintBackground(m_topBar, mainBlue());
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_topBar);
    }
    return m_topBar;
}

void TDataWindow::setMainTable(db::Table* table) {
    m_table = table;
    m_navigator->setTable(table);
    if (table) {
        connect(table, &db::Table::scrolled, this, &TDataWindow::refreshStatus);
        addStoreTable(table);
    }
    refreshStatus();
}

void TDataWindow::addStoreTable(db::Table* table) {
    for (const StoreCursor& c : std::as_const(m_cursors))
        if (c.table == table)
            return;
    // The index name stays empty until releaseStore reads it from the table.
    m_cursors.append({table, QString()});
}

void TDataWindow::setStatusLabel(const QString& label) {
    m_panels[0]->setText(label);
}

void TDataWindow::setStatusText(const QString& text) {
    m_panels[3]->setText(text);
}

void TDataWindow::refreshStatus() {
    if (!m_table || !m_table->isOpen()) {
        m_panels[1]->clear();
        m_panels[2]->clear();
        return;
    }
    // The position and the count of one state of the store.
    db::ReadScope scope(m_table->database());
    m_panels[1]->setText(QString::number(m_table->recNo()));
    m_panels[2]->setText(QString::number(m_table->recordCount()));
}

void TDataWindow::bindKeys(QWidget* control, KeyNavigation::Keys keys) {
    m_keys->attach(control, keys);
}

void TDataWindow::keyPressEvent(QKeyEvent* event) {
    // Edit fields pass Page Up and Page Down on; a grid or a list uses them itself.
    if (m_navigator->isVisible() && m_navigator->handleKey(*event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QList<QWidget*> TDataWindow::navigatorTabStops() const {
    QList<QWidget*> bar;
    for (int i = 0; i < TDBNavPlus::kButtonCount; ++i)
        if (QToolButton* b = m_navigator->button(TDBNavPlus::NavButton(i)); b->isVisible() && b->isEnabled())
            bar << b;
    if (m_print->isVisible() && m_print->isEnabled())
        bar << m_print;
    return bar;
}

bool TDataWindow::focusNextPrevChild(bool next) {
    // The window's controls are made after the bar, so the toolkit's chain reaches the bar only
    // when it wraps round the window, which hands the focus to its first control (its focus
    // proxy) instead: Tab goes from the last control to the navigator, through its buttons and
    // the print button, then back to the first control, and Shift+Tab the other way.
    const QList<QWidget*> bar = navigatorTabStops();
    QWidget* from = focusWidget();
    if (bar.isEmpty() || !from)
        return QWidget::focusNextPrevChild(next);
    QList<QWidget*> controls;
    for (QWidget* w = nextInFocusChain(); w != this && isAncestorOf(w); w = w->nextInFocusChain())
        if (!bar.contains(w) && !m_navigator->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus))
            controls << w;
    if (controls.isEmpty())
        return QWidget::focusNextPrevChild(next);
    QWidget* first = focusProxy() && controls.contains(focusProxy()) ? focusProxy() : controls.first();
    QWidget* target = nullptr;
    if (const qsizetype at = bar.indexOf(from); at >= 0) {
        if (next)
            target = at + 1 < bar.size() ? bar[at + 1] : first;
        else
            target = at > 0 ? bar[at - 1] : controls.last();
    } else if (next && from == controls.last()) {
        target = bar.first();
    } else if (!next && from == controls.first()) {
        target = bar.last();
    }
    if (!target)
        return QWidget::focusNextPrevChild(next);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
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

void TDataWindow::releaseStore() {
    // The typed text goes into the record first, so that the post below stores it.
    if (auto* edit = qobject_cast<TDBEdit*>(focusWidget()))
        edit->commit();
    m_mainKey.clear();
    if (m_table && m_table->isOpen()) {
        if (m_table->state() != db::Table::State::Browse) {
            // A failed post is shown and then cancelled, so the cursor leaves edit mode before it
            // is closed.
            if (db::DbError e = m_table->post()) {
                showError(this, e.message);
                m_table->cancel();
            }
        }
        // One value per field of orderFields, read while the cursor is still open; with no record
        // the key stays empty and reopenStore searches for nothing.
        if (m_table->hasRecord())
            for (int f : m_table->orderFields())
                m_mainKey.append(m_table->value(f));
    }
    for (StoreCursor& c : m_cursors) {
        c.indexName = c.table->indexName();
        c.table->close();
    }
    refreshStatus();
}

db::DbError TDataWindow::reopenStore() {
    for (const StoreCursor& c : std::as_const(m_cursors)) {
        // The first failure stops the loop; the storeReopened handler then passes it to storeLost,
        // which closes the cursors already opened.
        if (db::DbError e = c.table->open())
            return e;
        // An error from setIndexName leads to the second attempt; only if that fails too is the
        // reopening given up.
        if (!c.indexName.isEmpty()) {
            // The name is an index's name or a list of fields.
            if (c.table->setIndexName(c.indexName))
                if (db::DbError e = c.table->setIndexFieldNames(c.indexName))
                    return e;
        }
    }
    // open() stands on the first record: it stays there when the shown one is not in this store.
    if (m_table && !m_mainKey.isEmpty()) {
        db::DbError error;
        // Not finding the key is no error in itself: only what findKey puts in error is returned.
        m_table->findKey(m_mainKey, &error);
        return error;
    }
    return {};
}

void TDataWindow::storeLost(const QString& reason) {
    // After a partial reopening some cursors are open again; they must not stay on the store.
    for (const StoreCursor& c : std::as_const(m_cursors))
        c.table->close();
    refreshStatus();
    showError(this, QStringLiteral("La fenêtre « %1 » ne peut plus lire ses tables et va se fermer.\n%2")
                        .arg(windowTitle(), reason));
    closeWindow();
}

void TDataWindow::closeWindow() {
    // Closed from the event loop: the store's signal may still be on its way to other windows.
    QPointer<QWidget> target = qobject_cast<QMdiSubWindow*>(parentWidget());
    // Outside a frame there is no sub window, and the window closes itself.
    if (!target)
        target = this;
    // The target is also the timer's context: if it is destroyed first, the call is dropped.
    QTimer::singleShot(0, target, [target] {
        if (target)
            target->close();
    });
}

QMdiSubWindow* TDataWindow::openInFrame(QMdiArea* frame, TDataWindow* window, bool maximized) {
    QMdiSubWindow* sub = frame->addSubWindow(window);
    // The sub window is the parent of the data window, so deleting it on close frees both.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    if (maximized)
        sub->showMaximized();
    else
        sub->show();
    return sub;
}

}  // namespace chronodex::ui
