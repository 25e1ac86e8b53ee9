#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QMdiArea;
class QPushButton;

namespace chronodex::core {
class TMasterData;
}

namespace chronodex::punch {

// "Clôturer la période": for the branch and dates of the period selection, closes the dates
// (their punch days are then shown read-only and left by every batch) or reopens them, which
// asks for a reason. Both go into the journal with who did it.
class TFormCloture : public QWidget {
    Q_OBJECT
public:
    explicit TFormCloture(core::TMasterData& md, QWidget* parent = nullptr);

    QLabel* periodLabel() const { return m_period; }
    QLabel* stateLabel() const { return m_state; }
    QLabel* resultLabel() const { return m_result; }
    QLineEdit* reasonEdit() const { return m_reason; }
    QPushButton* closeButton() const { return m_closeDates; }
    QPushButton* reopenButton() const { return m_reopen; }

    void BtnClotureClick();
    void BtnRouvrirClick();

    static TFormCloture* open(core::TMasterData& md, QMdiArea* frame);

private:
    // "12 dates sur 14 sont clôturées" for the period as it is stored now.
    void showState();

    core::TMasterData& m_md;
    QLabel* m_period;
    QLabel* m_state;
    QLineEdit* m_reason;
    QLabel* m_result;
    QPushButton* m_closeDates;
    QPushButton* m_reopen;
    QPushButton* m_quit;
};

}  // namespace chronodex::punch
