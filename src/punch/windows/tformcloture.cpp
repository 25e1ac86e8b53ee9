/*
 * Closes or reopens the dates of the current period selection and shows how many of them are
 * closed. Both buttons work the same way: they build a PeriodClosing on a journal, run it directly
 * on the window's thread, and put the number of dates changed or the error into the result label.
 * showState then loads the closed dates again, so the state shown comes from the store and not
 * from the count just returned.
 */
#include "tformcloture.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/masterdata.h"
#include "tables/closeddates.h"
#include "tables/journal.h"

namespace chronodex::punch {

TFormCloture::TFormCloture(core::TMasterData& md, QWidget* parent) : QWidget(parent), m_md(md) {
    setWindowTitle(QStringLiteral("Clôturer la période"));
    m_period = new QLabel(this);
    m_state = new QLabel(this);
    m_reason = new QLineEdit(this);
    m_reason->setMaxLength(120);
    m_reason->setPlaceholderText(QStringLiteral("obligatoire pour rouvrir"));
    m_result = new QLabel(this);
    m_result->setWordWrap(true);
    m_closeDates = new QPushButton(QStringLiteral("&Clôturer"), this);
    m_reopen = new QPushButton(QStringLiteral("Ro&uvrir"), this);
    m_quit = new QPushButton(QStringLiteral("&Fermer"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Période :"), m_period);
    form->addRow(QStringLiteral("État :"), m_state);
    form->addRow(QStringLiteral("&Motif :"), m_reason);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_closeDates);
    buttons->addWidget(m_reopen);
    buttons->addWidget(m_quit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_result);
    layout->addStretch();
    layout->addLayout(buttons);
    setFocusProxy(m_reason);
    setMinimumWidth(420);
    connect(m_closeDates, &QPushButton::clicked, this, &TFormCloture::BtnClotureClick);
    connect(m_reopen, &QPushButton::clicked, this, &TFormCloture::BtnRouvrirClick);
    connect(m_quit, &QPushButton::clicked, this, [this] {
        // Inside the frame the parent is the sub-window, and closing that one removes the frame
        // along with its content. Without such a parent the widget closes itself.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });

    const db::PeriodChoice& p = m_md.selection;
    m_period->setText(
        QStringLiteral("succursale %1, du %2 au %3")
            .arg(p.branch)
            .arg(m_md.dateFormat().formatDate(p.firstDate), m_md.dateFormat().formatDate(p.lastDate)));
    showState();
}

TFormCloture* TFormCloture::open(core::TMasterData& md, QMdiArea* frame) {
    auto* window = new TFormCloture(md);
    QMdiSubWindow* sub = frame->addSubWindow(window);
    // Closing the sub-window deletes it together with this window, so the pointer returned by open
    // is good only until then.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    sub->show();
    frame->setActiveSubWindow(sub);
    window->setFocus();
    return window;
}

void TFormCloture::showState() {
    const db::PeriodChoice& p = m_md.selection;
    tables::ClosedDates closed;
    // A failed load shows its message in place of the state, so that it can't be mistaken for a
    // period without closed dates.
    if (db::DbError e = closed.load(m_md.database(), p.branch, p.firstDate, p.lastDate)) {
        m_state->setText(e.message);
        return;
    }
    // Both ends count: from the 1st to the 14th daysTo gives 13, plus 1 makes 14 days. An invalid
    // date at either end gives 0.
    const qint64 days =
        p.firstDate.isValid() && p.lastDate.isValid() ? p.firstDate.daysTo(p.lastDate) + 1 : 0;
    const qsizetype n = closed.all().size();
    m_state->setText(n == 0 ? QStringLiteral("aucune date clôturée")
                            : QStringLiteral("%1 dates sur %2 sont clôturées").arg(n).arg(days));
}

void TFormCloture::BtnClotureClick() {
    const db::PeriodChoice& p = m_md.selection;
    // Declared before closing, which is built on it, and so destroyed after it.
    tables::Journal journal(m_md.database());
    tables::PeriodClosing closing(m_md.database(), journal);
    int done = 0;
    // The reason may be empty here; the field asks for one only to reopen. A count of 0 without an
    // error means that there was nothing left to close.
    if (db::DbError e = closing.close(p.branch, p.firstDate, p.lastDate, m_reason->text().trimmed(), &done))
        m_result->setText(e.message);
    else
        m_result->setText(done == 0 ? QStringLiteral("Toutes les dates de la période étaient déjà clôturées.")
                                    : QStringLiteral("%1 dates clôturées.").arg(done));
    // Run after a failure too, so that the state label follows what is really stored.
    showState();
}

void TFormCloture::BtnRouvrirClick() {
    const db::PeriodChoice& p = m_md.selection;
    tables::Journal journal(m_md.database());
    tables::PeriodClosing closing(m_md.database(), journal);
    int done = 0;
    if (db::DbError e = closing.reopen(p.branch, p.firstDate, p.lastDate, m_reason->text(), &done)) {
        m_result->setText(e.message);
        // Puts the cursor back in the reason field, since reopening asks for a reason and the user
        // can then complete it and try again.
        m_reason->setFocus();
    } else {
        m_result->setText(done == 0 ? QStringLiteral("Aucune date de la période n'était clôturée.")
                                    : QStringLiteral("%1 dates rouvertes.").arg(done));
    }
    showState();
}

}  // namespace chronodex::punch
