#pragma once

#include <QWidget>

#include "reports/pagemodel.h"

namespace chronodex::reports {

// One page of the page model drawn on the screen at a zoom, on a grey desk.
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    void setPage(const PageFormat& format, const Page& page);
    // Screen pixels per millimetre.
    void setScale(double pixelsPerMm);
    double scale() const { return m_scale; }
    const Page& page() const { return m_page; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void resizeToPage();

    PageFormat m_format;
    Page m_page;
    double m_scale = 3;
};

}  // namespace chronodex::reports
