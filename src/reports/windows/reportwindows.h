#pragma once

#include <QWidget>

class QMdiArea;
class QRadioButton;

namespace chronodex::core {
class TMasterData;
}

namespace chronodex::reports {

class ReportPreview;

// The report windows the menu opens after the period dialog. Each builds its report from the
// period selection and runs it on the screen or the printer as the selection's preview flag
// says; the code and department lists always go to the screen. Each returns the preview it
// opened, if any.
struct TReptDaily {
    // The title is the report title of the shared data module's period choice ("Heures originales", "Heures rectifiées").
    static ReportPreview* open(core::TMasterData& md, QMdiArea* frame);
};
struct TReptWeekly {
    static ReportPreview* open(core::TMasterData& md, QMdiArea* frame);
};
struct TReptPunch {
    static ReportPreview* open(core::TMasterData& md, QMdiArea* frame);
};
struct TReptCode {
    static ReportPreview* open(core::TMasterData& md, QMdiArea* frame);
};
struct TReptDept {
    static ReportPreview* open(core::TMasterData& md, QMdiArea* frame);
};

// The employee list's window "Trier": the order ("# Emp", "# Carte", "Département") and OK,
// which runs the list and closes the window.
class TReptEmploye : public QWidget {
    Q_OBJECT
public:
    TReptEmploye(core::TMasterData& md, QMdiArea* frame, QWidget* parent = nullptr);

    QRadioButton* byEmployee() const { return m_byEmployee; }
    QRadioButton* byCard() const { return m_byCard; }
    QRadioButton* byDepartment() const { return m_byDepartment; }
    // The preview opened by the last OK, if any.
    ReportPreview* preview() const { return m_preview; }

    void OkClick();
    static TReptEmploye* open(core::TMasterData& md, QMdiArea* frame);

private:
    core::TMasterData& m_md;
    QMdiArea* m_frame;
    QRadioButton* m_byEmployee;
    QRadioButton* m_byCard;
    QRadioButton* m_byDepartment;
    ReportPreview* m_preview = nullptr;
};

}  // namespace chronodex::reports
