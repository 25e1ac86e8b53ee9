#pragma once

// Shared by the window tests: a demo installation in a temporary folder and prompts that answer
// instead of a user.
#include <QDate>
#include <QStringList>
#include <QTemporaryDir>

#include "core/installationsetup.h"
#include "db/aliasstore.h"
#include "ui/prompts.h"

namespace chronodex::testing {

struct DemoFolder {
    // The day the demo installation is made on: its two weeks end before it. Tests that convert
    // the demo's punches take it as today, so that they give the same answer on any date.
    static QDate today() { return QDate(2026, 12, 15); }

    QTemporaryDir dir;
    db::AliasStore aliases{dir.filePath("chronodex.ini")};

    QString dataFolder() const { return dir.filePath("data"); }
    // The demo installation (two branches, models JOUR/NUIT in branch 1 and PERS in 2,
    // departments 10, 20, 30, 40, employees 100-127 and 200-211).
    bool make(bool demo = true) {
        core::InstallationSetup setup;
        setup.dataFolder = dataFolder();
        setup.demo = demo;
        setup.today = today();
        QStringList report;
        return !setup.run(aliases, &report);
    }
};

// Records every prompt and answers questions with `answer`.
class RecordingPrompts : public ui::PromptHandler {
public:
    RecordingPrompts() { m_previous = ui::setPromptHandler(this); }
    ~RecordingPrompts() override { ui::setPromptHandler(m_previous); }

    void information(QWidget*, const QString&, const QString& text) override { infos << text; }
    void error(QWidget*, const QString& caption, const QString& text) override {
        errors << caption + ": " + text;
    }
    bool question(QWidget*, const QString& caption, const QString& text) override {
        questions << caption + ": " + text;
        return answer;
    }

    bool answer = true;
    QStringList infos;
    QStringList errors;
    QStringList questions;

private:
    ui::PromptHandler* m_previous = nullptr;
};

// Installed for the whole test program: a message box that nobody answers would stop the run,
// so any prompt that a test did not expect is printed and questions are answered No.
class UnexpectedPrompts : public ui::PromptHandler {
public:
    UnexpectedPrompts() { ui::setPromptHandler(this); }
    void information(QWidget*, const QString&, const QString& text) override {
        qWarning("notice: %s", qPrintable(text));
    }
    void error(QWidget*, const QString&, const QString& text) override {
        qWarning("error: %s", qPrintable(text));
    }
    bool question(QWidget*, const QString&, const QString& text) override {
        qWarning("question: %s", qPrintable(text));
        return false;
    }
};
inline UnexpectedPrompts g_unexpectedPrompts;

}  // namespace chronodex::testing
