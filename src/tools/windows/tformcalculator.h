#pragma once

#include <QLocale>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QMdiArea;

namespace chronodex::tools {

// The calculator: a line is typed and worked out with Enter; the result shows in decimal hours
// and in "h:mm", and each line stays on the tape. Escape clears the line.
class TFormCalculator : public QWidget {
    Q_OBJECT
public:
    explicit TFormCalculator(const QLocale& locale = QLocale::system(), QWidget* parent = nullptr);

    QLineEdit* entry() const { return m_entry; }
    QString decimalResult() const;
    QString hoursResult() const;
    QString errorText() const;
    QListWidget* tape() const { return m_tape; }

    static void open(QMdiArea* frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void calculate();

    QLocale m_locale;
    QLineEdit* m_entry;
    QLabel* m_decimal;
    QLabel* m_hours;
    QLabel* m_error;
    QListWidget* m_tape;
};

}  // namespace chronodex::tools
