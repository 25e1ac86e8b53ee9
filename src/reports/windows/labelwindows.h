#pragma once

#include <QWidget>

#include "reports/labelreports.h"

class QComboBox;
class QMdiArea;
class QRadioButton;
class QSpinBox;

namespace chronodex::core {
class TMasterData;
}

namespace chronodex::reports {

class ReportPreview;

// The window "Trier" of the card labels: the order ("# Emp", "# Carte", "Département"), the
// first label of the sheet and, on the front, the lines of the function and the department;
// OK prints the labels of the period selection and closes the window.
class LabelWindow : public QWidget {
    Q_OBJECT
public:
    LabelWindow(core::TMasterData& md, QMdiArea* frame, bool front, QWidget* parent = nullptr);

    QRadioButton* byEmployee() const { return m_byEmployee; }
    QRadioButton* byCard() const { return m_byCard; }
    QRadioButton* byDepartment() const { return m_byDepartment; }
    QSpinBox* firstLabel() const { return m_firstLabel; }
    QComboBox* functionLine() const { return m_function; }      // null on the back
    QComboBox* departmentLine() const { return m_department; }  // null on the back
    ReportPreview* preview() const { return m_preview; }

    LabelOptions options() const;
    void OkClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    static LabelWindow* show(LabelWindow* window, QMdiArea* frame);

private:
    core::TMasterData& m_md;
    QMdiArea* m_frame;
    bool m_front;
    QRadioButton* m_byEmployee;
    QRadioButton* m_byCard;
    QRadioButton* m_byDepartment;
    QSpinBox* m_firstLabel;
    QComboBox* m_function = nullptr;
    QComboBox* m_department = nullptr;
    ReportPreview* m_preview = nullptr;
};

// The front of the time card: name, function and department.
class TReptAveryFront : public LabelWindow {
    Q_OBJECT
public:
    TReptAveryFront(core::TMasterData& md, QMdiArea* frame) : LabelWindow(md, frame, true) {}
    static TReptAveryFront* open(core::TMasterData& md, QMdiArea* frame);
};

// The back of the time card: name and card number.
class TReptAveryBack : public LabelWindow {
    Q_OBJECT
public:
    TReptAveryBack(core::TMasterData& md, QMdiArea* frame) : LabelWindow(md, frame, false) {}
    static TReptAveryBack* open(core::TMasterData& md, QMdiArea* frame);
};

}  // namespace chronodex::reports
