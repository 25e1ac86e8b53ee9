/*
 * Runs the main window: it builds the menu and status bar, ties each command to the windows it
 * needs, brings the program up on its data and closes it in an orderly way. Windows are known here
 * by class name; registering one enables the menu items waiting for it. Commands of several steps
 * go through m_sequences, which is given this window and gets its periods, questions and windows
 * from the methods near the end. When m_hostOverride is set, those methods hand the call to it
 * instead. FormCreate has to return true before the window is of use.
 */
#include "tformmain.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include "core/helpsettings.h"
#include "core/mainmenuitems.h"
#include "core/masterdata.h"
#include "core/workinprogress.h"
#include "db/installationsettings.h"
#include "db/storeaddress.h"
#include "db/table.h"
#include "migration/windows/tdlgmigration.h"
#include "printerchoice/printerchoice.h"
#include "taboutbox.h"
#include "tdlgenterdate.h"
#include "tdlglangchange.h"
#include "tformalias.h"
#include "tformsystem.h"
#include "ui/menumnemonics.h"
#include "ui/prompts.h"
#include "ui/screenplacement.h"
#include "ui/uicolors.h"

namespace chronodex::core {

namespace {

// Shows the startup windows for real; FormCreate uses this unless its caller passes another
// StartupWindows. Each dialog lives for one call, and showAliasWindow returns true when a new
// alias means the program must end.
class RealStartupWindows : public StartupWindows {
public:
    explicit RealStartupWindows(TMasterData& md, QWidget* parent) : m_md(md), m_parent(parent) {}
    bool showAliasWindow(const QColor& background, const QString& notice) override {
        TFormAlias alias(m_md, m_parent);
        alias.setBackground(background);
        alias.setNotice(notice);
        ui::centreOnScreenUnlessOwnerShown(&alias);
        alias.exec();
        return alias.programMustEnd();
    }
    void showSystemWindow(const QColor& background) override {
        TFormSystem system(m_md, m_parent);
        ui::paintBackground(&system, background);
        ui::centreOnScreenUnlessOwnerShown(&system);
        system.exec();
    }

private:
    TMasterData& m_md;
    QWidget* m_parent;
};

using NamePairs = std::initializer_list<std::pair<const char*, const char*>>;

// The check moves the shared system table to its first record, as TblSystem() gives a reference
// and not a cursor of its own.
bool systemIsEmpty(TMasterData& md) {
    db::Table& s = md.TblSystem();
    // A system table that cannot be read is not empty: opening the tables says why.
    return s.first().ok() && !s.hasRecord();
}

}  // namespace

TFormMain::TFormMain(TMasterData& md, QWidget* parent)
    : QMainWindow(parent), m_md(md), m_sequences(md, *this), m_frame(new QMdiArea(this)) {
    setWindowTitle(QStringLiteral("Chronodex"));
    m_frame->setBackground(ui::mainBlue());
    setCentralWidget(m_frame);
    // The order matters: buildMenu fills m_items, which wireCommands looks up by name, and the
    // mnemonics are given out once the captions are in place.
    buildMenu();
    buildStatusBar();
    wireCommands();
    ui::assignMnemonics(menuBar());
    // F10 opens the menu bar, as Alt with a menu's letter does.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this, [this] {
        // Opens the first menu that is visible and enabled; with none, the key does nothing.
        for (QAction* a : menuBar()->actions())
            if (a->isVisible() && a->isEnabled()) {
                menuBar()->setActiveAction(a);
                return;
            }
    });
    // Ctrl+F4 and Ctrl+W close the active child window. Both keys are the main window's:
    // frameless children (the backup window) have no frame menu, and a child's frame menu holds
    // the platform's own "close" keys, one or both, which would make the same key ambiguous.
    const QList<QKeySequence> closeKeys = {QKeySequence(Qt::CTRL | Qt::Key_F4),
                                           QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence& keys : closeKeys) {
        auto* closeChild = new QShortcut(keys, this);
        connect(closeChild, &QShortcut::activated, m_frame, &QMdiArea::closeActiveSubWindow);
    }
    // Done at each activation, because a child's frame menu exists only once the child does. A
    // close action holding both Ctrl+F4 and Ctrl+W ends with no shortcut, while other keys are
    // kept. A null child means that no window is active any more.
    connect(m_frame, &QMdiArea::subWindowActivated, this, [closeKeys](QMdiSubWindow* child) {
        if (!child || !child->systemMenu())
            return;
        for (QAction* action : child->systemMenu()->actions()) {
            QList<QKeySequence> kept = action->shortcuts();
            kept.removeIf([&](const QKeySequence& k) { return closeKeys.contains(k); });
            if (kept.size() != action->shortcuts().size())
                action->setShortcuts(kept);
        }
    });
}

TFormMain::~TFormMain() = default;

// Builds the menu in one pass over the item list, so a parent must come before its children. A
// submenu whose parent is not yet known would land on the menu bar, and a plain item would have no
// menu to be added to.
void TFormMain::buildMenu() {
    QHash<QString, QMenu*> menus;
    for (const MainMenuItem& item : mainMenuItems()) {
        QMenu* parentMenu = menus.value(item.parent);
        if (item.separatorBefore && parentMenu)
            parentMenu->addSeparator();
        QAction* action = nullptr;
        if (item.submenu) {
            QMenu* menu = parentMenu ? parentMenu->addMenu(item.caption) : menuBar()->addMenu(item.caption);
            menus.insert(item.name, menu);
            action = menu->menuAction();
        } else {
            action = parentMenu->addAction(item.caption);
            // A plain item starts disabled and is enabled by refreshAvailability once it is bound
            // and its windows are registered; an item never bound stays grey.
            action->setEnabled(false);
        }
        action->setObjectName(item.name);
        // refreshAvailability passes over invisible items, so a hidden one stays disabled whatever
        // gets registered.
        if (item.hidden) {
            action->setVisible(false);
            action->setEnabled(false);
        }
        // Keyed by the item's name for submenus too: refreshAvailability and UpdateLanguage find
        // each action here.
        m_items.insert(item.name, action);
    }
}

void TFormMain::buildStatusBar() {
    ui::paintBackground(statusBar(), ui::mainBlue());
    const int widths[4] = {250, 175, 175, 175};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(statusBar());
        m_panels[i]->setFixedWidth(widths[i]);
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        if (i > 0)
            m_panels[i]->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(m_panels[i]);
    }
}

QString TFormMain::statusPanel(int index) const {
    return m_panels[index]->text();
}

// The date and time are those of the call and do not run on. Panel 0 is the one that AliasClick
// refreshes later.
void TFormMain::fillStatusBar() {
    const QDateTime now = QDateTime::currentDateTime();
    m_panels[0]->setText(db::StoreAddress::shortName(m_md.DataFolder));
    m_panels[0]->setToolTip(m_md.DataFolder);  // the whole path or address, when it is cut off
    m_panels[1]->setText(m_md.IsWow64 ? QStringLiteral("64 bits") : QStringLiteral("32 bits"));
    m_panels[2]->setText(m_md.dateFormat().formatDateTime(now));
    m_panels[3]->setText(db::DateFormat::formatLongDate(now.date()));
}

// Brings the program up on its data; false means it must not go on. With an alias, the tables are
// tried, then a migration, then the alias window. Without one, the alias window comes first. Both
// ways then offer the system window when the system table is empty, and set the captions and the
// date format before the status bar is filled.
bool TFormMain::FormCreate(StartupWindows* windows) {
    RealStartupWindows real(m_md, this);
    StartupWindows& w = windows ? *windows : real;
    if (m_md.AliasQTAExist()) {
        // An older installation's folder: its Paradox tables may be carried into a new store
        // there, after which the program starts on it.
        if (!m_md.tablesOpen() && migration::offerMigration(m_md.DataFolder, this))
            (void)m_md.OpenTables();
        // Asked again because the migration may have led to open tables. The error dropped above
        // is still at hand through lastError().
        if (!m_md.tablesOpen()) {
            // The alias names a folder whose tables cannot be opened: the user points it elsewhere.
            const QString notice = QStringLiteral(
                                       "Les tables du dossier des données ne peuvent être ouvertes :\n%1\n"
                                       "Choisissez le dossier des données de Chronodex.")
                                       .arg(m_md.lastError().message);
            // Closing the window without a change is not an end in itself: the tables are tried
            // once more, and their error then stops the start.
            if (w.showAliasWindow(ui::alarmRed(), notice))
                return false;
            m_md.AliasQTAExist();
            if (m_md.OpenTables()) {
                ui::showError(this, m_md.lastError().message);
                return false;
            }
        }
        if (systemIsEmpty(m_md))
            w.showSystemWindow(ui::alarmRed());
        UpdateLanguage();
        m_md.Dateformat();
    } else {
        // Without its settings file the program knows no data folder: say why the window is empty.
        const QString notice = m_unreadableSettings.isEmpty()
                                   ? QString()
                                   : QStringLiteral(
                                         "Le fichier des réglages de Chronodex ne peut être lu :\n%1\n"
                                         "Vérifiez qu'il existe et que vous avez le droit de le lire, puis "
                                         "redémarrez Chronodex, ou choisissez ici le dossier des données.")
                                         .arg(m_unreadableSettings);
        if (w.showAliasWindow(ui::alarmRed(), notice))
            return false;
        // The window may have been closed without an alias being set, and then there is nothing to
        // open.
        if (!m_md.AliasQTAExist())
            return false;
        if (m_md.OpenTables()) {
            ui::showError(this, m_md.lastError().message);
            return false;
        }
        if (systemIsEmpty(m_md))
            w.showSystemWindow(ui::mainBlue());
        UpdateLanguage();
        m_md.WeekdayList();
        m_md.Dateformat();
    }
    // An empty system record is never left in place: without one the program cannot go on.
    if (systemIsEmpty(m_md))
        return false;
    fillStatusBar();
    return true;
}

void TFormMain::UpdateLanguage() {
    // Every caption from its source, fixed ones too: letters chosen beside the former captions
    // would otherwise stay and push the new ones onto odd letters.
    for (const MainMenuItem& item : mainMenuItems())
        m_items.value(item.name)->setText(item.langField.isEmpty() ? item.caption
                                                                   : m_md.caption(item.langField));
    ui::assignMnemonics(menuBar());
    // A closed system table gives an empty id, so reportLanguageFor is still asked and
    // reportLanguage is set in every case.
    const QString lang =
        m_md.TblSystem().isOpen() ? m_md.TblSystem().value(QStringLiteral("Lang_id")).toText() : QString();
    m_md.reportLanguage = reportLanguageFor(lang);
}

TFormMain::ReportLanguage TFormMain::reportLanguage() const {
    return m_md.reportLanguage;
}

// A second registration under the same name replaces the first. Items may be bound before their
// windows are known, so availability is worked out again each time.
void TFormMain::registerWindow(const QString& windowClass, std::function<void()> open) {
    m_windows.insert(windowClass, std::move(open));
    refreshAvailability();
}

// Enters the window in both maps, so it can be a step of a sequence and also be opened from the
// menu. Opened as a plain window, it gets a callback that ignores the result.
void TFormMain::registerStepWindow(const QString& windowClass, std::function<void(StepDone)> open) {
    m_stepWindows.insert(windowClass, open);
    registerWindow(windowClass, [open] { open([](const QString&) {}); });
}

// Ties a menu item to its command and to the windows that must exist before it is enabled. Call it
// once per item, since each call adds a connection and a second one would run the command twice.
// The name must be one that buildMenu entered. Enabling is left to refreshAvailability, which
// wireCommands calls at the end.
void TFormMain::bind(const QString& item, QStringList windows, std::function<void()> run) {
    QAction* action = m_items.value(item);
    m_bindings.insert(item, {std::move(run), std::move(windows)});
    connect(action, &QAction::triggered, this, [this, item] {
        const Binding& b = m_bindings[item];
        if (b.run)
            b.run();
    });
}

// An item is ready when every window it lists is registered. MPrcHrs_orig_a needs three, so with
// two of them it stays grey; an item with an empty list is ready at once.
void TFormMain::refreshAvailability() {
    for (auto it = m_bindings.cbegin(); it != m_bindings.cend(); ++it) {
        QAction* action = m_items.value(it.key());
        if (!action->isVisible())
            continue;
        bool ready = true;
        for (const QString& w : it->windows)
            ready = ready && m_windows.contains(w);
        action->setEnabled(ready);
    }
    // A submenu none of whose items can be used is disabled too, innermost first; the menu bar's
    // own menus stay open to show what the program has.
    const QList<MainMenuItem>& items = mainMenuItems();
    // Children follow their parents in the list, so walking it backwards settles an inner submenu
    // before the outer one looks at it. Separators and hidden items do not count as usable.
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        if (!it->submenu || it->hidden || it->parent.isEmpty())
            continue;
        QAction* action = m_items.value(it->name);
        bool usable = false;
        for (QAction* child : action->menu()->actions())
            usable = usable || (child->isVisible() && !child->isSeparator() && child->isEnabled());
        action->setEnabled(usable);
    }
}

// Binds every command to its item. The lambdas keep a reference to m_sequences, which is a member
// and so lasts as long as the connections to this window.
void TFormMain::wireCommands() {
    CommandSequences& s = m_sequences;
    auto open = [this](const QString& w) { return [this, w] { openWindow(w); }; };
    const QString daily = QStringLiteral("TReptDaily");
    const QString poll = QStringLiteral("TFormWinPoll");
    const QString convert = QStringLiteral("TFormConvertToPunch");
    const QString authorise = QStringLiteral("TFormAuthorisation");
    const QString authReport = QStringLiteral("TReptAuthorisation");

    // These items do nothing but open a window, so the same name serves as the window needed and
    // the window opened.
    for (auto [item, window] : NamePairs{{"MTblPunch", "TFormPunch"},
                                         {"MTblCard", "TFormCard"},
                                         {"MTblBudget", "TFormBudget"},
                                         {"MTblHrsdept", "TFormHrsDept"},
                                         {"MTblRetard", "TFormRetard"},
                                         {"MTblDept", "TFormDept"},
                                         {"MTblCode", "TFormCode"},
                                         {"MTblModel", "TFormModel"},
                                         {"MTblClock", "TFormClock"},
                                         {"MRapHrs_dept", "TReptHrsDept"},
                                         {"MRapCode", "TReptCode"},
                                         {"MRapDept", "TReptDept"},
                                         {"MAdmReorg", "TFormReIndex"},
                                         {"MAdmJournal", "TFormJournal"},
                                         {"MAdmImport", "TFormImportDataFile"},
                                         {"MToolCalc", "TFormCalculator"},
                                         {"MToolCalSubM", "TFormCalendarMonth"},
                                         {"MToolCalSubQ", "TFormCalendarQuarter"},
                                         {"MToolCalSubY", "TFormCalendarYear"},
                                         {"MToolImport", "TFormImport"}})
        bind(QString::fromLatin1(item), {QString::fromUtf8(window)}, open(QString::fromLatin1(window)));

    // The polling window and the authorisation report are steps of the automatic run that are
    // skipped while the program has no such window.
    bind(QStringLiteral("MPrcHrs_orig_a"), {convert, daily, authorise}, [&s] { s.automaticRun(); });
    // Three items share the polling window and differ in the number given to poll(); registering
    // that one window enables all three.
    bind(QStringLiteral("MPrcSubComm"), {poll}, [&s] { s.poll(1); });
    bind(QStringLiteral("MAdmSuper"), {poll}, [&s] { s.poll(2); });
    bind(QStringLiteral("MAdmTime"), {poll}, [&s] { s.poll(3); });
    bind(QStringLiteral("MPrcSubRecalc"), {convert}, [&s] { s.recalculate(); });
    bind(QStringLiteral("MPrcSubReAut"), {authorise}, [&s] { s.reauthorise(); });
    bind(QStringLiteral("MPrcSubHrs_orig"), {daily},
         [&s] { s.dailyReport(QStringLiteral("Heures originales")); });
    bind(QStringLiteral("MRapHrs_rec"), {daily},
         [&s] { s.dailyReport(QStringLiteral("Heures rectifiées")); });
    bind(QStringLiteral("MPrcSubAut"), {authReport},
         [&s, authReport] { s.periodThenOpen(PeriodParts::branchDates(true), authReport); });
    bind(QStringLiteral("MRapHrs_heb"), {QStringLiteral("TReptWeekly")},
         [&s] { s.titledReport(QStringLiteral("Heures Hebdomadaires"), QStringLiteral("TReptWeekly")); });
    bind(QStringLiteral("MRapCarte"), {QStringLiteral("TReptPunch")},
         [&s] { s.titledReport(QStringLiteral("Carte de Poinçon"), QStringLiteral("TReptPunch")); });
    for (auto [item, window] :
         NamePairs{{"MRapRet_som", "TReptRetardSum"}, {"MRapRet_det", "TReptRetardDet"}}) {
        const QString w = QString::fromLatin1(window);
        bind(QString::fromLatin1(item), {w}, [&s, w] { s.periodThenOpen(PeriodParts::ranges(true), w); });
    }
    for (auto [item, window] : NamePairs{
             {"MRapEmp_num", "TReptEmploye"}, {"Avant", "TReptAveryFront"}, {"Endos", "TReptAveryBack"}}) {
        const QString w = QString::fromLatin1(window);
        bind(QString::fromLatin1(item), {w},
             [&s, w] { s.periodThenOpen(PeriodParts::branchLists(true), w); });
    }
    bind(QStringLiteral("MPrcRevoir"), {QStringLiteral("TFormRevue")},
         [&s] { s.periodThenOpen(PeriodParts::branchDates(false), QStringLiteral("TFormRevue")); });
    bind(QStringLiteral("MPrcSupp"), {QStringLiteral("TFormDelPunch")},
         [&s] { s.periodThenOpen(PeriodParts::branchDates(false), QStringLiteral("TFormDelPunch")); });
    bind(QStringLiteral("MPrcClot"), {QStringLiteral("TFormCloture")},
         [&s] { s.periodThenOpen(PeriodParts::branchDates(false), QStringLiteral("TFormCloture")); });
    // Exports: the variant first where there is one, the preview box only where the export prints.
    struct Export {
        const char* item;
        const char* window;
        bool preview;
        const char* kind;
    };
    // The four CGI items share one window and are told apart by kind, so they become available
    // together. An empty kind means that the export has no variant.
    for (const Export& e : {Export{"MExportSages", "TFormExportSages", false, ""},
                            Export{"MExportAcomba", "TFormExportAcomba", true, ""},
                            Export{"CGIPC", "TFormExportPaieEvol", false, "PC"},
                            Export{"CGI52weeks", "TFormExportPaieEvol", false, "52"},
                            Export{"CGITax", "TFormExportPaieEvol", false, "T"},
                            Export{"CGINoTax", "TFormExportPaieEvol", false, "F"},
                            Export{"MExportADP", "TFormExportPayAtWork", false, ""},
                            Export{"MExportCeridian", "TFormExportCeridian", false, ""},
                            Export{"MPayLedger", "TReptPayLedger", true, ""}}) {
        // The lambda takes copies, because e is gone by the time the user picks the command.
        const QString w = QString::fromLatin1(e.window);
        const QString kind = QString::fromLatin1(e.kind);
        const bool preview = e.preview;
        bind(QString::fromLatin1(e.item), {w}, [&s, w, preview, kind] { s.exportCommand(w, preview, kind); });
    }
    // The shared tables are closed before the backup window's opener is called and opened again
    // when it returns, even if the window could not be opened.
    bind(QStringLiteral("MAdmBack"), {QStringLiteral("TBackupDialog")}, [this] {
        m_md.CloseTables();
        openWindow(QStringLiteral("TBackupDialog"));
        if (m_md.OpenTables())
            showError(m_md.lastError().message);
    });

    // From here on the window lists are empty: these commands need no registered window and are
    // enabled from the start.
    bind(QStringLiteral("MAdmLang"), {}, [this] { MAdmLangClick(); });
    bind(QStringLiteral("Alias"), {}, [this] { AliasClick(); });
    bind(QStringLiteral("BDE1"), {}, [this] { AliasClick(); });
    bind(QStringLiteral("System"), {}, [this] { SystemClick(); });
    bind(QStringLiteral("MHlpAbout"), {}, [this] { MHlpAboutClick(); });
    bind(QStringLiteral("MCfgPrinter"), {}, [this] { MCfgPrinterClick(); });
    bind(QStringLiteral("MHlpWebsite"), {}, [this] { openAddress(helpWebsite(), false); });
    bind(QStringLiteral("MHlpEmail"), {}, [this] { openAddress(helpEmail(), true); });
    bind(QStringLiteral("MGestionPeripheriques"), {},
         [this] { noFunctionHere(QStringLiteral("Gestions des périphériques")); });
    bind(QStringLiteral("Systme1"), {}, [this] { noFunctionHere(QStringLiteral("Système")); });
    bind(QStringLiteral("MHlpHelp"), {},
         [this] { noFunctionHere(m_items.value(QStringLiteral("MHlpHelp"))->text()); });
    // Everything above is bound by now; before this call the plain items are all disabled.
    refreshAvailability();
}

void TFormMain::noFunctionHere(const QString& item) {
    ui::prompts().information(this, QStringLiteral("Chronodex"),
                              QStringLiteral("« %1 » n'a pas de fonction sur ce système.").arg(item));
}

// Opens a web page or a new mail in the system's own program. With no address set, the message
// names the setting to fill in: Email for mail, Website otherwise.
void TFormMain::openAddress(const QString& address, bool mail) {
    if (address.isEmpty()) {
        ui::prompts().information(
            this, QStringLiteral("Chronodex"),
            QStringLiteral("Aucune adresse n'est définie : réglage [Help] %1 du fichier %2.")
                .arg(mail ? QStringLiteral("Email") : QStringLiteral("Website"),
                     db::installationSettingsPath()));
        return;
    }
    // fromUserInput() completes a web address typed without its scheme; a mail address needs the
    // mailto prefix to reach the mail program.
    const QUrl url = mail ? QUrl(QStringLiteral("mailto:") + address) : QUrl::fromUserInput(address);
    if (!QDesktopServices::openUrl(url))
        ui::showError(this, QStringLiteral("Impossible d'ouvrir %1").arg(url.toString()));
}

void TFormMain::MCfgPrinterClick() {
    // The printer chosen here is the one the print buttons and the reports use from now on, in
    // this run and the next ones.
    QPrinter printer;
    // Loads the present choice first, so the dialog opens on it.
    applyConfiguredPrinter(printer);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Configurer l'imprimante"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only the printer's name is passed on; other options set in the dialog end with this local
    // QPrinter.
    if (!setConfiguredPrinterName(printer.printerName()))
        ui::showError(this,
                      QStringLiteral("Le choix de l'imprimante n'a pu être enregistré dans le fichier %1.")
                          .arg(db::installationSettingsPath()));
}

void TFormMain::MAdmLangClick() {
    TDlgLangChange dialog(m_md, this);
    if (dialog.exec() == QDialog::Accepted) {
        // The dialog posted through its own cursor, so the master data is reset before the
        // captions are read again. An error is shown but does not hold back the captions.
        if (db::DbError e = m_md.MasterReset())
            ui::showError(this, e.message);
        UpdateLanguage();
    }
}

void TFormMain::AliasClick() {
    TFormAlias alias(m_md, this);
    // The signal comes while the alias window is still open, so the tables have been opened at the
    // new place, or the error shown, before exec() returns.
    connect(&alias, &TFormAlias::dataFolderChanged, this, [this] {
        m_panels[0]->setText(db::StoreAddress::shortName(m_md.DataFolder));
        m_panels[0]->setToolTip(m_md.DataFolder);  // the whole path or address, when it is cut off
        // The shared tables follow the alias to its new folder at once.
        if (m_md.OpenTables())
            showError(m_md.lastError().message);
        else
            UpdateLanguage();
    });
    alias.exec();
    // A new alias takes effect at the next start. close() goes through closeEvent, so work still
    // running is asked about here too.
    if (alias.programMustEnd())
        close();
}

void TFormMain::SystemClick() {
    TFormSystem system(m_md, this);
    system.exec();
}

void TFormMain::MHlpAboutClick() {
    TAboutBox about(this);
    about.exec();
}

// False means that the user did not confirm a period.
bool TFormMain::askPeriod(const PeriodParts& parts) {
    if (m_hostOverride)
        return m_hostOverride->askPeriod(parts);
    TDlgEnterDate dialog(m_md, parts, m_datePicker, this);
    return dialog.run();
}

bool TFormMain::askOverwrite() {
    if (m_hostOverride)
        return m_hostOverride->askOverwrite();
    return ui::prompts().question(
        this, QStringLiteral("ATTENTION"),
        QStringLiteral("Si vous continuez, vous allez détruire les modifications existantes "
                       "... Voulez-vous vraiement continer ?"));
}

void TFormMain::openWindow(const QString& windowClass) {
    if (m_hostOverride) {
        m_hostOverride->openWindow(windowClass);
        return;
    }
    const auto it = m_windows.constFind(windowClass);
    // A menu item is disabled until its windows are registered, but a sequence can ask for a
    // window by name at any time.
    if (it == m_windows.cend()) {
        showError(QStringLiteral("La fenêtre %1 ne fait pas encore partie de Chronodex.").arg(windowClass));
        return;
    }
    (*it)();
}

void TFormMain::showError(const QString& message) {
    if (m_hostOverride)
        m_hostOverride->showError(message);
    else
        ui::showError(this, message);
}

// Runs one step of a sequence and reports through done, where an empty text means that it went
// through. A step window is handed the callback and calls it in its own time; a plain window
// counts as done when its opener returns; an unknown one reports a message.
void TFormMain::runStep(const QString& windowClass, StepDone done) {
    if (m_hostOverride) {
        m_hostOverride->runStep(windowClass, std::move(done));
        return;
    }
    // Looked up first because a step window is in m_windows as well, and opening it from there
    // would lose the callback.
    if (const auto step = m_stepWindows.constFind(windowClass); step != m_stepWindows.cend()) {
        (*step)(std::move(done));
        return;
    }
    const auto it = m_windows.constFind(windowClass);
    if (it == m_windows.cend()) {
        done(QStringLiteral("La fenêtre %1 ne fait pas encore partie de Chronodex.").arg(windowClass));
        return;
    }
    (*it)();
    done({});
}

// Step windows are found too, as registerStepWindow enters them in both maps.
bool TFormMain::hasWindow(const QString& windowClass) const {
    if (m_hostOverride)
        return m_hostOverride->hasWindow(windowClass);
    return m_windows.contains(windowClass);
}

// Closes in up to two rounds. With work running, this round is refused, the work is told to stop,
// and its callback calls close() again. With none running, the child windows are closed first and
// the main window follows if they all went.
void TFormMain::closeEvent(QCloseEvent* event) {
    // Work going on in a child window is not cut off: the clerk is asked, the work stops after
    // the unit in hand, and the window closes once it has, saying what was done.
    if (m_closeAfterWork && m_closeAfterWork->stopping()) {
        // The work has already been told to stop, so a further click on close neither asks again
        // nor closes early.
        event->ignore();
        return;
    }
    QList<WorkInProgress*> windows;
    // Children that are not WorkInProgress give a null cast and are left out.
    for (QMdiSubWindow* child : m_frame->subWindowList())
        if (auto* work = dynamic_cast<WorkInProgress*>(child->widget()))
            windows << work;
    auto closing = std::make_shared<CloseAfterWork>(windows);
    if (closing->anyRunning()) {
        // Refused before the question, since both answers keep the window open for now: No leaves
        // the work running, Yes closes later from the callback.
        event->ignore();
        if (!ui::prompts().question(this, windowTitle(), closing->question()))
            return;
        // Set before stopAll, so that a callback coming during that call finds it and can clear
        // it; the local pointer keeps the object alive meanwhile.
        m_closeAfterWork = closing;
        QPointer<TFormMain> self(this);
        closing->stopAll([self](const QStringList& done) {
            // The main window may have been destroyed while the work was finishing.
            if (!self)
                return;
            if (!done.isEmpty())
                ui::prompts().information(self, self->windowTitle(), done.join(QLatin1Char('\n')));
            // Must be cleared before the next close(), which would otherwise be looking at the
            // finished round.
            self->m_closeAfterWork.reset();
            // From the event loop: the window that called has not finished its own steps.
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->close();
            });
        });
        return;
    }
    m_frame->closeAllSubWindows();
    for (const QMdiSubWindow* child : m_frame->subWindowList()) {
        // A child can refuse to close, for instance over unsaved entries, and then the main window
        // stays too. Visibility is tested because a closed child may still be in the list.
        // Children that did close stay closed.
        if (child->isVisible()) {
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
}

// Qt stacks override cursors, so each setBusy(true) needs its own setBusy(false). After two calls
// with true and one with false, the busy cursor is still shown.
void TFormMain::setBusy(bool busy) {
    // The arrow with the hourglass: work that runs on a worker thread leaves the windows usable,
    // and their "Arrêter" can still be clicked.
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

}  // namespace chronodex::core
