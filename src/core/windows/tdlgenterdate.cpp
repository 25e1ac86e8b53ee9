#include "tdlgenterdate.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/masterdata.h"
#include "db/table.h"
#include "tbrdateform.h"
#include "ui/keynavigation.h"
#include "ui/prompts.h"
#include "ui/screenplacement.h"
#include "ui/uicolors.h"

namespace chronodex::core {

namespace {

// The closed box and its list get separate widths, so a narrow box can still open a list wide
// enough for long names.
QComboBox* makeBox(QWidget* parent, int width, int listWidth) {
    auto* box = new QComboBox(parent);
    box->setFixedWidth(width);
    box->view()->setMinimumWidth(listWidth);
    // A box whose stored value matches no entry shows nothing but this hint; Home, End or the
    // arrows choose an entry without opening the list.
    box->setPlaceholderText(QStringLiteral("(à choisir)"));
    return box;
}

// The next control Enter would move to along the tab chain.
QWidget* nextControl(QWidget* from) {
    // Takes at least one step and passes over controls that are disabled, hidden or outside the
    // tab order. The chain is a ring, so with no other candidate the walk ends at `from` itself.
    QWidget* w = from;
    do {
        w = w->nextInFocusChain();
    } while (w != from && !(w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus)));
    return w;
}

// Rows stand in the order of `list`, which lets the handlers use a row number as an index into the
// same list. An entry with the texts "12" and "Nord" reads "12  Nord".
void fillBox(QComboBox* box, const QList<PeriodListEntry>& list, const db::Value& stored) {
    box->clear();
    for (const PeriodListEntry& e : list)
        box->addItem(e.texts.join(QStringLiteral("  ")));
    box->setCurrentIndex(PeriodSelection::indexOf(list, stored));
}

}  // namespace

TDlgEnterDate::TDlgEnterDate(TMasterData& md, const PeriodParts& parts, TBrDateForm* picker, QWidget* parent)
    : QDialog(parent), m_md(md), m_parts(parts), m_picker(picker), m_sel(md) {
    setWindowTitle(QStringLiteral("Entrer l'information"));
    ui::paintBackground(this, ui::lightBlue());
    buildWindow();
}

TDlgEnterDate::~TDlgEnterDate() {
    // QDialog's destructor hides the dialog, which takes the focus from a date field and makes it
    // finish its editing: by then this part of the dialog is gone, so the fields no longer call it.
    for (QLineEdit* date : m_dates)
        if (date)
            date->disconnect(this);
}

void TDlgEnterDate::buildWindow() {
    auto* keys = new ui::KeyNavigation(this);
    auto* column = new QVBoxLayout(this);
    // Fixed at the size of what it shows: hiding parts shrinks the dialog.
    column->setSizeConstraint(QLayout::SetFixedSize);
    ui::keepTitleWhole(this, column);
    auto* form = new QFormLayout;
    m_form = form;
    column->addLayout(form);
    auto row = [&](int part, const QString& label, QList<QWidget*> controls) {
        auto* holder = new QWidget(this);
        auto* line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < controls.size(); ++i) {
            if (i == 1 && controls.size() > 1 && part != 1)
                line->addWidget(new QLabel(QStringLiteral("-"), holder));
            controls[i]->setParent(holder);
            line->addWidget(controls[i]);
        }
        line->addStretch();
        m_rows[part] = holder;
        form->addRow(label, holder);
    };
    // The branch and model boxes are a little wider than the old 50 pixels: this platform's
    // font and arrow need the room to show four characters.
    m_branch = makeBox(this, 70, 70);
    m_model = makeBox(this, 70, 70);
    row(0, QStringLiteral("Succursale"), {m_branch});
    row(1, QStringLiteral("Modèle"), {m_model});
    QList<QWidget*> dateControls;
    for (int i = 0; i < 2; ++i) {
        m_dates[i] = new QLineEdit(this);
        m_dates[i]->setFixedWidth(90);
        auto* cal = new QToolButton(this);
        cal->setToolTip(QStringLiteral("Calendar"));
        cal->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
        cal->setLayoutDirection(Qt::RightToLeft);
        connect(cal, &QToolButton::clicked, this, [this, i] { calendarClicked(i); });
        connect(m_dates[i], &QLineEdit::editingFinished, this, [this, i] { dateEdited(i); });
        keys->attach(m_dates[i]);
        // Enter on the button moves on like everywhere else; Space opens the calendar. Without
        // this, Enter there would confirm the dialog before its last fields were seen.
        keys->attach(cal, ui::KeyNavigation::EnterOnly);
        m_enterControls << m_dates[i] << cal;
        dateControls << m_dates[i] << cal;
    }
    // The "-" goes between the two date fields, not between a field and its button.
    auto* dateHolder = new QWidget(this);
    auto* dateLine = new QHBoxLayout(dateHolder);
    dateLine->setContentsMargins(0, 0, 0, 0);
    dateLine->addWidget(dateControls[0]);
    dateLine->addWidget(dateControls[1]);
    dateLine->addWidget(new QLabel(QStringLiteral("-"), dateHolder));
    dateLine->addWidget(dateControls[2]);
    dateLine->addWidget(dateControls[3]);
    dateLine->addStretch();
    m_rows[2] = dateHolder;
    form->addRow(QStringLiteral("Intervalle de dates"), dateHolder);
    // An employee box shows the number and the whole name of most employees.
    const int employeeWidth = fontMetrics().averageCharWidth() * 24 + 30;
    for (int i = 0; i < 2; ++i) {
        m_emps[i] = makeBox(this, employeeWidth, 250);
        m_deps[i] = makeBox(this, 120, 100);
    }
    row(3, QStringLiteral("Intervalle d'employés"), {m_emps[0], m_emps[1]});
    row(4, QStringLiteral("Intervalle de départements"), {m_deps[0], m_deps[1]});
    m_preview = new QCheckBox(QStringLiteral("Visualiser avant d'imprimer"), this);
    m_preview->setLayoutDirection(Qt::RightToLeft);
    keys->attach(m_preview);
    m_enterControls << m_emps[0] << m_emps[1] << m_deps[0] << m_deps[1] << m_preview;
    m_rows[5] = m_preview;
    form->addRow(QString(), m_preview);

    for (QComboBox* box : {m_branch, m_model, m_emps[0], m_emps[1], m_deps[0], m_deps[1]})
        keys->attach(box, ui::KeyNavigation::EnterOnly);
    m_enterControls << m_branch << m_model;
    // Seen before the navigation's own filter: the last control's Enter goes to OK, or while OK
    // is off, back to the first box that still needs a value instead of on to "Annuler".
    for (QWidget* w : std::as_const(m_enterControls))
        w->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    // Alt+O, or Ctrl+Enter from any control, confirms without walking to the button.
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setDefault(true);
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &TDlgEnterDate::acceptFromAnywhere);
    auto* cancel = new QPushButton(QStringLiteral("Annuler"), this);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    // Enter and Tab go through the controls as they stand on screen, row after row: by creation
    // order the department boxes came between the two employee boxes.
    const QList<QWidget*> order = {m_branch,        m_model,         dateControls[0], dateControls[1],
                                   dateControls[2], dateControls[3], m_emps[0],       m_emps[1],
                                   m_deps[0],       m_deps[1],       m_preview,       m_ok,
                                   cancel};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_branch, &QComboBox::activated, this, &TDlgEnterDate::branchChosen);
    connect(m_model, &QComboBox::activated, this,
            [this](int i) { write(QStringLiteral("Model"), m_sel.models().value(i).key); });
    const char* empFields[2] = {"Num_emp1", "Num_emp2"};
    const char* depFields[2] = {"Num_dep1", "Num_dep2"};
    for (int i = 0; i < 2; ++i) {
        const QString ef = QString::fromLatin1(empFields[i]);
        const QString df = QString::fromLatin1(depFields[i]);
        connect(m_emps[i], &QComboBox::activated, this,
                [this, ef](int k) { write(ef, m_sel.employees().value(k).key); });
        connect(m_deps[i], &QComboBox::activated, this,
                [this, df](int k) { write(df, m_sel.departments().value(k).key); });
    }
    connect(m_preview, &QCheckBox::clicked, this, [this](bool on) { write(QStringLiteral("Ok"), on); });
    connect(m_ok, &QPushButton::clicked, this, &TDlgEnterDate::BtnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_cancel = cancel;
}

// A set flag means the part still needs a value. The flags are asked in screen order, so the
// topmost control concerned is returned, or null when no flag is set.
QWidget* TDlgEnterDate::firstMissingControl() const {
    using F = PeriodSelection::Flag;
    const std::pair<F, QWidget*> order[] = {{F::BranchFlag, m_branch},  {F::ModelFlag, m_model},
                                            {F::Date1Flag, m_dates[0]}, {F::Date2Flag, m_dates[1]},
                                            {F::Emp1Flag, m_emps[0]},   {F::Emp2Flag, m_emps[1]},
                                            {F::Dep1Flag, m_deps[0]},   {F::Dep2Flag, m_deps[1]}};
    for (const auto& [flag, control] : order)
        if (m_sel.flag(flag))
            return control;
    return nullptr;
}

bool TDlgEnterDate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    auto* w = qobject_cast<QWidget*>(watched);
    auto* combo = qobject_cast<QComboBox*>(watched);
    if (!w || (key != Qt::Key_Return && key != Qt::Key_Enter) || (combo && combo->view()->isVisible()))
        return QDialog::eventFilter(watched, event);
    // A date typed and Enter: the field is read first, so that OK follows what was typed; a date
    // that cannot be read keeps the focus for its correction.
    if (auto* field = qobject_cast<QLineEdit*>(w))
        for (int i = 0; i < 2; ++i)
            if (field == m_dates[i] && !dateEdited(i))
                return true;
    QWidget* next = nextControl(w);
    if (next != m_cancel)
        return false;  // the navigation moves on
    QWidget* missing = m_ok->isEnabled() ? nullptr : firstMissingControl();
    if (missing)
        missing->setFocus(Qt::TabFocusReason);
    else
        m_ok->setFocus(Qt::TabFocusReason);
    return true;
}

QWidget* TDlgEnterDate::partCaption(int part) const {
    // Null for the preview row: its caption is the check box's own text, and the form makes no
    // label from an empty string.
    return m_form->labelForField(m_rows[part]);
}

db::DbError TDlgEnterDate::prepare() {
    // The order is that of the part numbers in m_rows; a new part needs the same place in both.
    const bool shown[6] = {m_parts.branch,    m_parts.model,       m_parts.dates,
                           m_parts.employees, m_parts.departments, m_parts.preview};
    // A hidden part takes its caption with it.
    for (int i = 0; i < 6; ++i)
        m_form->setRowVisible(m_rows[i], shown[i]);
    // The error is held back until the controls are filled; run() then reports it and does not
    // show the dialog.
    db::DbError e = m_sel.open(m_parts);
    fillControls();
    m_branch->setFocus();
    return e;
}

// Sets the controls afresh from the system record, so it can follow any change. While m_filling is
// on, write and dateEdited return at once, which keeps signals sent during the filling from
// storing anything.
void TDlgEnterDate::fillControls() {
    m_filling = true;
    db::Table& s = m_sel.system();
    fillBox(m_branch, m_sel.branches(), s.value(QStringLiteral("Num_succ")));
    fillBox(m_model, m_sel.models(), s.value(QStringLiteral("Model")));
    for (int i = 0; i < 2; ++i) {
        const QDate d = s.value(i == 0 ? QStringLiteral("Date1") : QStringLiteral("Date2")).toDate();
        // setText also clears the field's modified mark, so dateEdited takes a date put in here as
        // nothing typed. A stored value that is no valid date shows as an empty field.
        m_dates[i]->setText(d.isValid() ? m_md.dateFormat().formatDate(d) : QString());
        fillBox(m_emps[i], m_sel.employees(),
                s.value(i == 0 ? QStringLiteral("Num_emp1") : QStringLiteral("Num_emp2")));
        fillBox(m_deps[i], m_sel.departments(),
                s.value(i == 0 ? QStringLiteral("Num_dep1") : QStringLiteral("Num_dep2")));
    }
    m_preview->setChecked(s.value(QStringLiteral("Ok")).toBool());
    m_ok->setEnabled(m_sel.okEnabled());
    m_filling = false;
}

bool TDlgEnterDate::run() {
    if (db::DbError e = prepare()) {
        // Shown over the parent, since this dialog is not on screen yet. finish still runs, so the
        // selection is closed on this path as well.
        ui::showError(parentWidget(), e.message);
        return finish(false);
    }
    return finish(exec() == QDialog::Accepted);
}

// An error of close() is shown but does not change the answer: the caller still learns whether the
// user confirmed.
bool TDlgEnterDate::finish(bool ok) {
    if (db::DbError e = m_sel.close())
        ui::showError(this, e.message);
    return ok;
}

void TDlgEnterDate::branchChosen(int index) {
    // branches()[index] needs an index in range, so anything else is dropped first.
    if (index < 0 || index >= m_sel.branches().size())
        return;
    if (db::DbError e = m_sel.chooseBranch(int(m_sel.branches()[index].key.toInt())))
        ui::showError(this, e.message);
    // Runs after a failure too, which puts the box back on the stored branch.
    fillControls();
}

// The common way in for single values: store, report an error, then read everything back. After a
// refused value the control therefore shows the stored one again.
void TDlgEnterDate::write(const QString& field, const db::Value& value) {
    if (m_filling)
        return;
    if (db::DbError e = m_sel.setValue(field, value))
        ui::showError(this, e.message);
    fillControls();
}

bool TDlgEnterDate::dateEdited(int i) {
    if (m_filling || !m_dates[i]->isModified())
        return true;
    m_dates[i]->setModified(false);
    const QString text = m_dates[i]->text().trimmed();
    const QDate d = m_md.dateFormat().parseDate(text);
    if (!text.isEmpty() && !d.isValid()) {
        ui::showError(this, QStringLiteral("'%1' n'est pas une date valide (%2).")
                                .arg(text, m_md.dateFormat().shortDatePattern()));
        fillControls();
        // Back in the field, its stored date selected, whichever key or click left it.
        m_dates[i]->setFocus(Qt::OtherFocusReason);
        m_dates[i]->selectAll();
        return false;
    }
    write(i == 0 ? QStringLiteral("Date1") : QStringLiteral("Date2"), db::Value(d));
    return true;
}

void TDlgEnterDate::acceptFromAnywhere() {
    // The date being typed counts, as it would once its field was left.
    for (int i = 0; i < 2; ++i)
        if (m_dates[i]->hasFocus() && !dateEdited(i))
            return;
    if (m_ok->isEnabled())
        BtnOkClick();
    else if (QWidget* missing = firstMissingControl())
        missing->setFocus(Qt::TabFocusReason);
}

void TDlgEnterDate::calendarClicked(int i) {
    // The picker may be null; the button then does nothing and the date can still be typed.
    if (!m_picker)
        return;
    const QString field = i == 0 ? QStringLiteral("Date1") : QStringLiteral("Date2");
    const QDate stored = m_sel.system().value(field).toDate();
    // Set at each opening because the picker is reused and would otherwise start at the date of
    // its last use. It starts at the stored date, or at today when there is none.
    m_picker->setDate(stored.isValid() ? stored : QDate::currentDate());
    if (m_picker->exec() == QDialog::Accepted)
        write(field, db::Value(m_picker->date()));
}

void TDlgEnterDate::BtnOkClick() {
    // The selection must accept before the dialog does. On an error the dialog stays open with its
    // values, so the user can correct them and press OK again.
    if (db::DbError e = m_sel.accept()) {
        ui::showError(this, e.message);
        return;
    }
    accept();
}

}  // namespace chronodex::core
