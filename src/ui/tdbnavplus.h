#pragma once

#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "db/dberror.h"

class QKeyEvent;
class QToolButton;

namespace chronodex::db {
class Table;
}

namespace chronodex::ui {

// A record navigator whose ten buttons each carry a caption under (by default) their picture.
// It works on one table cursor; after a button's action it emits `clicked`, which the data
// windows use for their edit-then-post rule. Errors of the engine are reported, never thrown.
class TDBNavPlus : public QWidget {
    Q_OBJECT
public:
    enum NavButton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    static constexpr int kButtonCount = 10;
    // Where the picture stands relative to the caption.
    enum Layout { GlyphTop, GlyphBottom, GlyphLeft, GlyphRight };

    explicit TDBNavPlus(QWidget* parent = nullptr);

    void setTable(db::Table* table) { m_table = table; }
    db::Table* table() const { return m_table; }

    // One text per button in button order; positions without a text keep their default.
    void setCaptions(const QStringList& captions);
    QStringList captions() const;
    static QStringList defaultCaptions();
    void setHints(const QStringList& hints);

    void setLayout(Layout layout);
    Layout layout() const { return m_layout; }
    // Pixels between picture and caption; -1 spreads them evenly.
    void setSpacing(int spacing);
    int spacing() const { return m_spacing; }
    // -1 centres the pair.
    void setMargin(int margin);
    int margin() const { return m_margin; }

    void setVisibleButtons(const QList<NavButton>& buttons);
    QToolButton* button(NavButton which) const { return m_buttons[which]; }

    // Asked before a deletion; true goes on. Defaults to the engine's usual question.
    void setDeleteConfirmation(std::function<bool()> confirm) { m_confirmDelete = std::move(confirm); }

    // Replaces the buttons' own actions on the cursor: a window whose moves must first settle
    // held changes carries them out itself.
    void setAction(std::function<db::DbError(NavButton)> action) { m_action = std::move(action); }

    // Carries out a button as a click would.
    void clickButton(NavButton which);

    // The record keys of the data windows, wherever the focus is in the window: Page Down and
    // Page Up the next and the prior record, Ctrl+Page Up and Ctrl+Page Down the first and the
    // last, Ctrl+Insert a new record.
    static std::optional<NavButton> buttonForKey(int key, Qt::KeyboardModifiers modifiers);
    // Carries out the key's button when it is shown and enabled; false leaves the key to others.
    bool handleKey(const QKeyEvent& event);

protected:
    // Left and Right move between the shown buttons once the Tab has reached the bar.
    void keyPressEvent(QKeyEvent* event) override;

signals:
    // Sent before a button's action: a control still holding typed text writes it now.
    void aboutToAct(chronodex::ui::TDBNavPlus::NavButton which);
    // The button's action has been carried out (or failed with `error`).
    void clicked(chronodex::ui::TDBNavPlus::NavButton which);
    void failed(const QString& message);

private:
    db::DbError perform(NavButton which);
    void updateButtons();
    void evenWidths();

    db::Table* m_table = nullptr;
    std::array<QToolButton*, kButtonCount> m_buttons{};
    Layout m_layout = GlyphTop;
    int m_spacing = 2;
    int m_margin = -1;
    std::function<bool()> m_confirmDelete;
    std::function<db::DbError(NavButton)> m_action;
};

}  // namespace chronodex::ui
