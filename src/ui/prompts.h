#pragma once

#include <QString>

class QWidget;

namespace chronodex::ui {

enum class PromptAnswer { Yes, No, Cancel };

// Every message box and question of the windows goes through here, so that tests under the
// offscreen platform can answer them instead of a user.
class PromptHandler {
public:
    virtual ~PromptHandler() = default;
    // A plain notice.
    virtual void information(QWidget* parent, const QString& caption, const QString& text) = 0;
    // A failure that stops an operation: error icon, caption "Erreur" unless another is given.
    virtual void error(QWidget* parent, const QString& caption, const QString& text) = 0;
    // A question with the question icon and Yes and No; true for Yes.
    virtual bool question(QWidget* parent, const QString& caption, const QString& text) = 0;
    // A question with the question icon and Yes, No and Cancel. A handler that answers only Yes
    // or No answers it through question().
    virtual PromptAnswer questionWithCancel(QWidget* parent, const QString& caption, const QString& text) {
        return question(parent, caption, text) ? PromptAnswer::Yes : PromptAnswer::No;
    }
    // A warning with OK and Cancel; true for OK.
    virtual bool warningOkCancel(QWidget* parent, const QString& caption, const QString& text) {
        return question(parent, caption, text);
    }
};

// The handler in use: message boxes unless a test installed its own.
PromptHandler& prompts();
// Installs a handler (null restores the message boxes); returns the previous one.
PromptHandler* setPromptHandler(PromptHandler* handler);

inline void showError(QWidget* parent, const QString& text) {
    prompts().error(parent, QStringLiteral("Erreur"), text);
}

}  // namespace chronodex::ui
