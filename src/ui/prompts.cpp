#include "prompts.h"

#include <QMessageBox>

namespace chronodex::ui {

namespace {

class MessageBoxPrompts : public PromptHandler {
public:
    void information(QWidget* parent, const QString& caption, const QString& text) override {
        QMessageBox::information(parent, caption, text);
    }
    void error(QWidget* parent, const QString& caption, const QString& text) override {
        QMessageBox::critical(parent, caption, text);
    }
    bool question(QWidget* parent, const QString& caption, const QString& text) override {
        return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    }
};

MessageBoxPrompts g_boxes;
PromptHandler* g_handler = nullptr;

}  // namespace

PromptHandler& prompts() {
    return g_handler ? *g_handler : g_boxes;
}

PromptHandler* setPromptHandler(PromptHandler* handler) {
    PromptHandler* previous = g_handler;
    g_handler = handler;
    return previous;
}

}  // namespace chronodex::ui
