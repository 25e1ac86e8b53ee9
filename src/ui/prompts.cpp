/*
 * Routes notices and questions to one replaceable handler, which is a set of modal message boxes
 * until another is installed. Callers fetch it through prompts() each time, so a change takes
 * effect from the next call on.
 */
#include "prompts.h"

#include <QMessageBox>

#include "screenplacement.h"

namespace chronodex::ui {

namespace {

// A box whose parent window is not on screen yet (start-up) opens in the middle of the screen.
class MessageBoxPrompts : public PromptHandler {
public:
    void information(QWidget* parent, const QString& caption, const QString& text) override {
        QMessageBox::information(shownOwner(parent), caption, text);
    }
    void error(QWidget* parent, const QString& caption, const QString& text) override {
        QMessageBox::critical(shownOwner(parent), caption, text);
    }
    bool question(QWidget* parent, const QString& caption, const QString& text) override {
        // No is the default button, so a hasty Enter does not confirm; any result but Yes counts
        // as a refusal.
        return QMessageBox::question(shownOwner(parent), caption, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    }
    PromptAnswer questionWithCancel(QWidget* parent, const QString& caption, const QString& text) override {
        switch (QMessageBox::question(shownOwner(parent), caption, text,
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                      QMessageBox::Cancel)) {
            case QMessageBox::Yes:
                return PromptAnswer::Yes;
            case QMessageBox::No:
                return PromptAnswer::No;
            // Any other result, such as a box that was dismissed, counts as Cancel.
            default:
                return PromptAnswer::Cancel;
        }
    }
    bool warningOkCancel(QWidget* parent, const QString& caption, const QString& text) override {
        return QMessageBox::warning(shownOwner(parent), caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                                    QMessageBox::Cancel) == QMessageBox::Ok;
    }
};

MessageBoxPrompts g_boxes;
PromptHandler* g_handler = nullptr;

}  // namespace

PromptHandler& prompts() {
    // Null stands for the built-in boxes, so the reference is valid before any handler is
    // installed.
    return g_handler ? *g_handler : g_boxes;
}

PromptHandler* setPromptHandler(PromptHandler* handler) {
    // The result is null when the boxes were in use, and passing it back restores them. The
    // handler is not owned: it must outlive its installation.
    PromptHandler* previous = g_handler;
    g_handler = handler;
    return previous;
}

}  // namespace chronodex::ui
