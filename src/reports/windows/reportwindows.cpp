/*
 * Turns the current period selection into a report and runs it, on the screen or on the printer.
 * The open functions differ in the report kind and caption they pass to one shared helper, which
 * builds the request, decides on the preview and calls runReport. The employee list first shows a
 * small window to choose the sort order, and its OK button goes through the same helper.
 */
#include "reportwindows.h"

#include "hostwindow.h"

#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/masterdata.h"
#include "reportpreview.h"
#include "reportrun.h"
#include "reports/pdfoutput.h"
#include "reports/reportcatalog.h"
#include "ui/uicolors.h"

namespace chronodex::reports {

namespace {

ReportPreview* run(core::TMasterData& md, QMdiArea* frame, ReportKind kind, const QString& caption,
                   EmployeeOrder order = EmployeeOrder::Employee) {
    ReportRequest request;
    request.kind = kind;
    request.selection = ReportSelection::fromMasterData(md);
    // An empty selection title falls back to "Heures originales". For the daily report this title
    // is also the caption, which is why TReptDaily::open passes none.
    request.title = md.selection.title.isEmpty() ? QStringLiteral("Heures originales") : md.selection.title;
    request.order = order;
    // Either condition is enough: a kind that must be previewed ignores a selection that asks for
    // the printer.
    const bool preview = reportAlwaysPreviewed(kind) || request.selection.preview;
    // Null when the report went to the printer or the clerk refused the print dialog, so the view
    // is tested before its PDF name is replaced.
    ReportPreview* view = runReport(md, frame, buildReport(request), preview,
                                    kind == ReportKind::Daily ? request.title : caption);
    // The lists of codes and of departments cover no period: their file name has no dates.
    if (view && (kind == ReportKind::Codes || kind == ReportKind::Departments))
        view->setPdfName(PdfOutput::suggestedFileName(caption, {}, {}));
    return view;
}

}  // namespace

ReportPreview* TReptDaily::open(core::TMasterData& md, QMdiArea* frame) {
    return run(md, frame, ReportKind::Daily, {});
}

ReportPreview* TReptWeekly::open(core::TMasterData& md, QMdiArea* frame) {
    return run(md, frame, ReportKind::Weekly, QStringLiteral("Rapport hebdomadaire"));
}

ReportPreview* TReptPunch::open(core::TMasterData& md, QMdiArea* frame) {
    return run(md, frame, ReportKind::PunchCard, QStringLiteral("Heures travaillées"));
}

ReportPreview* TReptCode::open(core::TMasterData& md, QMdiArea* frame) {
    return run(md, frame, ReportKind::Codes, QStringLiteral("Liste des codes superviseurs"));
}

ReportPreview* TReptDept::open(core::TMasterData& md, QMdiArea* frame) {
    return run(md, frame, ReportKind::Departments, QStringLiteral("Liste des départements"));
}

TReptEmploye::TReptEmploye(core::TMasterData& md, QMdiArea* frame, QWidget* parent)
    : QWidget(parent), m_md(md), m_frame(frame) {
    setWindowTitle(QStringLiteral("Trier"));
    ui::paintBackground(this, ui::lightBlue());
    // Radio buttons with the same parent exclude one another. With "# Emp" checked at the start,
    // one order is chosen at any time.
    auto* box = new QGroupBox(QStringLiteral("Trier par"), this);
    m_byEmployee = new QRadioButton(QStringLiteral("# &Emp"), box);
    m_byCard = new QRadioButton(QStringLiteral("# &Carte"), box);
    m_byDepartment = new QRadioButton(QStringLiteral("&Département"), box);
    m_byEmployee->setChecked(true);
    auto* choices = new QVBoxLayout(box);
    choices->addWidget(m_byEmployee);
    choices->addWidget(m_byCard);
    choices->addWidget(m_byDepartment);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &TReptEmploye::OkClick);
}

void TReptEmploye::OkClick() {
    // Employee order is the fallback when neither of the other two buttons is checked.
    const EmployeeOrder order = m_byCard->isChecked()         ? EmployeeOrder::Card
                                : m_byDepartment->isChecked() ? EmployeeOrder::Department
                                                              : EmployeeOrder::Employee;
    // The report runs before the window closes, since it needs this window's frame and chosen
    // order. m_preview becomes null if nothing was opened on the screen.
    m_preview = run(m_md, m_frame, ReportKind::Employees, QStringLiteral("Liste des employés"), order);
    closeHostWindow(this);
}

TReptEmploye* TReptEmploye::open(core::TMasterData& md, QMdiArea* frame) {
    auto* window = new TReptEmploye(md, frame);
    QMdiSubWindow* sub = frame->addSubWindow(window);
    // Closing the subwindow deletes it together with the window inside, so a caller must not keep
    // the returned pointer past that.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    sub->show();
    window->m_byEmployee->setFocus();
    return window;
}

}  // namespace chronodex::reports
