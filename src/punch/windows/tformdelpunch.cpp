#include "tformdelpunch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/masterdata.h"
#include "punch/deletepunch.h"
#include "ui/prompts.h"

namespace chronodex::punch {

TFormDelPunch::TFormDelPunch(core::TMasterData& md, QWidget* parent) : ProcedureWindow(parent), m_md(md) {
    setWindowTitle(QStringLiteral("Supprimer données"));
    m_warning = new QLabel(QStringLiteral("Si vous continuer, des données seront purger"), this);
    QFont bold = m_warning->font();
    bold.setBold(true);
    m_warning->setFont(bold);
    m_result = new QLabel(this);
    m_result->setWordWrap(true);
    m_result->hide();
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 0);
    m_progress->hide();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_close = new QPushButton(QStringLiteral("OK"), this);
    m_close->hide();
    // Enter alone never purges a period: Cancel is the default, OK takes a deliberate choice.
    m_cancel->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_warning);
    layout->addWidget(m_progress);
    layout->addWidget(m_result);
    layout->addStretch();
    layout->addLayout(buttons);
    setFocusProxy(m_cancel);
    setMinimumWidth(380);
    connect(m_ok, &QPushButton::clicked, this, &TFormDelPunch::Button1Click);
    connect(m_cancel, &QPushButton::clicked, this, &TFormDelPunch::Button2Click);
    connect(m_close, &QPushButton::clicked, this, &TFormDelPunch::Button3Click);
    connect(&work(), &core::BackgroundWork::finished, this, &TFormDelPunch::finish);
}

TFormDelPunch::~TFormDelPunch() {
    // The deletion is one transaction and cannot be cut short: the window waits for it.
    stopAndWait();
}

TFormDelPunch* TFormDelPunch::open(core::TMasterData& md, QMdiArea* frame, core::StepDone done) {
    auto* window = new TFormDelPunch(md);
    window->setStepDone(std::move(done));
    showInFrame(window, frame);
    return window;
}

void TFormDelPunch::Button1Click() {
    if (isRunning())
        return;
    m_ok->hide();
    m_cancel->hide();
    m_progress->show();
    m_result->setText(QStringLiteral("Suppression en cours…"));
    m_result->show();
    const db::PeriodChoice period = m_md.selection;
    work().start(m_md.database().folder(), [this, period](db::Database& db) {
        DeletePunch deletion(db);
        deletion.setPeriod(period);
        m_deleted = deletion.run();
        m_error = deletion.lastError();
        m_resultText = deletion.resultText();
    });
}

void TFormDelPunch::finish(const QString& openError) {
    m_progress->hide();
    m_close->show();
    m_close->setFocus();
    const QString error = openError.isEmpty() ? m_error : openError;
    if (!openError.isEmpty() || !m_deleted) {
        m_result->setText(QStringLiteral("Rien n'a été supprimé :\n%1").arg(error));
        ui::showError(this, error);
        endStep(error);
        return;
    }
    m_result->setText(m_resultText);
    endStep({});
}

void TFormDelPunch::Button2Click() {
    endStep(QStringLiteral("La suppression a été annulée."));
    closeWindow();
}

void TFormDelPunch::Button3Click() {
    closeWindow();
}

void TFormDelPunch::closeWindow() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

}  // namespace chronodex::punch
