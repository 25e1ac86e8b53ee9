#pragma once

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>

#include "core/commandsequences.h"
#include "core/languagerecords.h"

class QLabel;
class QMdiArea;
class QMenu;

namespace chronodex::core {

class TMasterData;
class TBrDateForm;
class CloseAfterWork;

// What the start-up shows before the main window is usable; tests answer instead of a user.
class StartupWindows {
public:
    virtual ~StartupWindows() = default;
    // The alias window, modal, on `background`, with a notice above it when not empty. True when
    // the program must end (a new alias was made).
    virtual bool showAliasWindow(const QColor& background, const QString& notice) = 0;
    // The system settings window, modal, on `background`.
    virtual void showSystemWindow(const QColor& background) = 0;
};

// The main window: a frame for child windows, the main menu with captions from the language
// table, and a status bar of four panels (data folder, bitness, moment of start, today).
// Commands whose windows are not part of the program yet stay disabled.
class TFormMain : public QMainWindow, private CommandHost {
    Q_OBJECT
public:
    using ReportLanguage = core::ReportLanguage;

    explicit TFormMain(TMasterData& md, QWidget* parent = nullptr);
    ~TFormMain() override;

    // The creation sequence: alias, system record, captions, date format, status bar. False when
    // the program must end. `windows` null: the real alias and system settings windows.
    bool FormCreate(StartupWindows* windows = nullptr);

    // Menu captions from the current language record, then the report language.
    void UpdateLanguage();
    ReportLanguage reportLanguage() const;

    // Makes a window class available to the commands (the program registers the windows it has).
    void registerWindow(const QString& windowClass, std::function<void()> open);
    // A window that works after its creation (on a worker thread): `open` creates it and hands it
    // the call to make once its work has ended, which command sequences wait for.
    void registerStepWindow(const QString& windowClass, std::function<void(StepDone)> open);
    // The frame where data windows open.
    QMdiArea* frame() const { return m_frame; }
    TMasterData& masterData() { return m_md; }
    // The date picker created at start and kept for the run.
    void setDatePicker(TBrDateForm* picker) { m_datePicker = picker; }
    TBrDateForm* datePicker() const { return m_datePicker; }

    QAction* menuItem(const QString& name) const { return m_items.value(name); }
    QString statusPanel(int index) const;
    CommandSequences& sequences() { return m_sequences; }

    // The settings file could not be read at start: the alias window says so and where it is.
    void setUnreadableSettingsFile(const QString& file) { m_unreadableSettings = file; }

    // Answers of the period dialog and the overwrite question for tests; null: the real ones.
    void setCommandHostOverride(CommandHost* host) { m_hostOverride = host; }

protected:
    // Each child window is closed first: one at work (a poll, an import) stops its work cleanly
    // and refuses, and the program stays open, instead of ending part-way through that work.
    void closeEvent(QCloseEvent* event) override;

private:
    std::shared_ptr<CloseAfterWork> m_closeAfterWork;  // while child windows' work stops for the closing
    struct Binding {
        std::function<void()> run;
        QStringList windows;  // window classes the command needs
    };

    void buildMenu();
    void buildStatusBar();
    void fillStatusBar();
    void wireCommands();
    void bind(const QString& item, QStringList windows, std::function<void()> run);
    void refreshAvailability();
    bool noticeUnavailableTables();

    void MAdmLangClick();
    void MCfgPrinterClick();
    void AliasClick();
    void SystemClick();
    void MHlpAboutClick();
    void openAddress(const QString& address, bool mail);
    void noFunctionHere(const QString& item);

    // CommandHost
    bool askPeriod(const PeriodParts& parts) override;
    bool askOverwrite() override;
    void openWindow(const QString& windowClass) override;
    void showError(const QString& message) override;
    void setBusy(bool busy) override;
    void runStep(const QString& windowClass, StepDone done) override;
    bool hasWindow(const QString& windowClass) const override;

    TMasterData& m_md;
    CommandSequences m_sequences;
    CommandHost* m_hostOverride = nullptr;
    QMdiArea* m_frame;
    QLabel* m_panels[4];
    QHash<QString, QAction*> m_items;
    QHash<QString, Binding> m_bindings;
    QHash<QString, std::function<void()>> m_windows;
    QHash<QString, std::function<void(StepDone)>> m_stepWindows;
    TBrDateForm* m_datePicker = nullptr;
    QString m_unreadableSettings;
};

}  // namespace chronodex::core
