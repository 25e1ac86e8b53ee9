#pragma once

#include <QDialog>
#include <QHash>
#include <memory>

class QLabel;
class QPushButton;

namespace chronodex::db {
class Table;
}
namespace chronodex::ui {
class TDBLookupCombo;
}

namespace chronodex::core {

class TMasterData;

// The language change dialog: a list of the languages of Lang.DB bound to System.db Lang_id
// through the dialog's own cursor, with the chosen language's own caption beside it. OK posts
// the choice; cancelling (or closing) drops it.
class TDlgLangChange : public QDialog {
    Q_OBJECT
public:
    explicit TDlgLangChange(TMasterData& md, QWidget* parent = nullptr);
    ~TDlgLangChange() override;

    ui::TDBLookupCombo* languageBox() const { return m_box; }
    QString zlanguage() const;
    QPushButton* okButton() const { return m_ok; }

    void done(int result) override;

private:
    void showZlanguage();

    std::unique_ptr<db::Table> m_system;
    ui::TDBLookupCombo* m_box;
    QLabel* m_zlanguage;
    QPushButton* m_ok;
    QHash<QString, QString> m_captions;  // Lang_id -> Zlanguage
};

}  // namespace chronodex::core
