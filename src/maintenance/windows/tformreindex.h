#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QMdiArea;
class QPlainTextEdit;
class QPushButton;
class QThread;

namespace chronodex::core {
class TMasterData;
}

namespace chronodex::maintenance {

// The verification window: "Commencer" closes the shared tables, checks every table of the data
// folder on a worker thread and rebuilds the damaged ones while the log grows, then opens the
// shared tables again; the button then reads "Quitter" and closes the window.
class TFormReIndex : public QWidget {
    Q_OBJECT
public:
    explicit TFormReIndex(core::TMasterData& md, QWidget* parent = nullptr);
    ~TFormReIndex() override;

    QPushButton* button() const { return m_button; }
    QPlainTextEdit* logView() const { return m_log; }
    QString logText() const;
    bool isRunning() const { return m_worker != nullptr; }
    // How long a check waits for another program's write before the table counts as in use.
    void setBusyWaitMs(int ms) { m_busyWaitMs = ms; }

    // Opens the window in the main window's frame, maximized.
    static void open(core::TMasterData& md, QMdiArea* frame);

signals:
    // The run has ended and the shared tables are open again (or their error was shown).
    void runFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ButtonClick();
    void start();
    void finish(const QString& storeError);
    bool otherWindowsOpen() const;

    core::TMasterData& m_md;
    QLabel* m_alias;
    QPushButton* m_button;
    QPlainTextEdit* m_log;
    QThread* m_worker = nullptr;
    bool m_done = false;
    int m_busyWaitMs;
};

}  // namespace chronodex::maintenance
