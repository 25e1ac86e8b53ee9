/*
 * Shows a small options window in the MDI frame and, on OK or Enter, runs the label report for the
 * period selection. The constructor builds the controls, options() reads them back, and OkClick
 * puts them into a request with the selection, runs the report and closes the window. The front
 * flag decides whether the two line choices exist, and which report kind and title are used.
 */
#include "labelwindows.h"

#include "hostwindow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/masterdata.h"
#include "reportrun.h"
#include "reports/reportcatalog.h"
#include "ui/uicolors.h"

namespace chronodex::reports {

namespace {

QComboBox* lineChoice(QWidget* parent) {
    auto* box = new QComboBox(parent);
    // lineOf casts the item index to LabelLine, so the items must keep the order of that enum.
    box->addItems({QStringLiteral("Non"), QStringLiteral("En haut"), QStringLiteral("En bas")});
    return box;
}

LabelLine lineOf(const QComboBox* box) {
    // The box is null on the back, where the constructor creates no line choices.
    return box ? LabelLine(box->currentIndex()) : LabelLine::None;
}

}  // namespace

LabelWindow::LabelWindow(core::TMasterData& md, QMdiArea* frame, bool front, QWidget* parent)
    : QWidget(parent), m_md(md), m_frame(frame), m_front(front) {
    setWindowTitle(QStringLiteral("Trier"));
    ui::paintBackground(this, ui::lightBlue());
    auto* box = new QGroupBox(QStringLiteral("Trier par"), this);
    // The three buttons share one parent, which makes them exclusive, so options() can take the
    // card order as the remaining case.
    m_byEmployee = new QRadioButton(QStringLiteral("# &Emp"), box);
    m_byCard = new QRadioButton(QStringLiteral("# &Carte"), box);
    m_byDepartment = new QRadioButton(QStringLiteral("&Département"), box);
    m_byCard->setChecked(true);
    auto* choices = new QVBoxLayout(box);
    choices->addWidget(m_byEmployee);
    choices->addWidget(m_byCard);
    choices->addWidget(m_byDepartment);

    auto* form = new QFormLayout;
    m_firstLabel = new QSpinBox(this);
    m_firstLabel->setRange(1, kLabelsPerSheet);
    m_firstLabel->setValue(1);
    form->addRow(QStringLiteral("Étiquette de dé&but"), m_firstLabel);
    if (front) {
        m_function = lineChoice(this);
        m_department = lineChoice(this);
        form->addRow(QStringLiteral("Imprimer &fonction"), m_function);
        form->addRow(QStringLiteral("I&mprimer dépt."), m_department);
    }

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(form);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &LabelWindow::OkClick);
}

void LabelWindow::keyPressEvent(QKeyEvent* event) {
    // Enter in any option prints, as OK does (the default button works in dialogs only).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OkClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

LabelOptions LabelWindow::options() const {
    LabelOptions o;
    o.order = m_byEmployee->isChecked()     ? EmployeeOrder::Employee
              : m_byDepartment->isChecked() ? EmployeeOrder::Department
                                            : EmployeeOrder::Card;
    o.firstLabel = m_firstLabel->value();
    o.function = lineOf(m_function);
    o.department = lineOf(m_department);
    return o;
}

void LabelWindow::OkClick() {
    ReportRequest request;
    request.kind = m_front ? ReportKind::LabelsFront : ReportKind::LabelsBack;
    // The selection is read at the click and not when the window opens, so a period changed in
    // between counts.
    request.selection = ReportSelection::fromMasterData(m_md);
    request.labels = options();
    m_preview =
        runReport(m_md, m_frame, buildReport(request), request.selection.preview,
                  m_front ? QStringLiteral("Étiquettes - Avant") : QStringLiteral("Étiquettes - Endos"));
    // This comes last because the close starts the deletion of a window opened through show(). Qt
    // defers that deletion to the event loop, so the click or key handler can still return through
    // this object.
    closeHostWindow(this);
}

LabelWindow* LabelWindow::show(LabelWindow* window, QMdiArea* frame) {
    QMdiSubWindow* sub = frame->addSubWindow(window);
    // The sub window becomes the parent of the label window, so closing it deletes both. The
    // pointer that show() returns is valid only until then.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    sub->show();
    // With the focus on a button inside the window, Enter reaches keyPressEvent and prints at once
    // with the card order.
    window->m_byCard->setFocus();
    return window;
}

TReptAveryFront* TReptAveryFront::open(core::TMasterData& md, QMdiArea* frame) {
    // The cast holds because show() returns the same pointer it was given, created here with this
    // type.
    return static_cast<TReptAveryFront*>(show(new TReptAveryFront(md, frame), frame));
}

TReptAveryBack* TReptAveryBack::open(core::TMasterData& md, QMdiArea* frame) {
    return static_cast<TReptAveryBack*>(show(new TReptAveryBack(md, frame), frame));
}

}  // namespace chronodex::reports
