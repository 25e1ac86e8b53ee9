/*
 * Drives the report windows with Qt Test on a demo installation and looks at the preview they
 * open. The data folder, the master data and the frame are made once and shared by the tests,
 * while cleanup closes the windows after each one. The selection in m_md is shared too and keeps
 * what an earlier test stored, so each test sets the values it depends on before it opens a
 * window. Layouts may end after open returns, so page checks come after waitForLayout.
 */
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include "windowtestsupport.h"
#include "core/masterdata.h"
#include "reports/windows/pageview.h"
#include "reports/windows/reportpreview.h"
#include "reports/windows/reportwindows.h"

using namespace chronodex;

class ReportPreviewTest : public QObject {
    Q_OBJECT
private:
    testing::DemoFolder m_demo;
    std::unique_ptr<core::TMasterData> m_md;
    std::unique_ptr<QMdiArea> m_frame;

    // The spy is connected before layoutDone is read, so a layout that ends early is seen by one
    // or the other. A null preview gives false, which fails the caller's QVERIFY instead of
    // crashing it.
    static bool waitForLayout(reports::ReportPreview* preview) {
        if (!preview)
            return false;
        QSignalSpy ended(preview, &reports::ReportPreview::layoutEnded);
        return preview->layoutDone() || ended.wait(60000);
    }

private slots:
    // The order matters: the demo folder supplies the aliases that the master data is built from,
    // and the selection is loaded after the tables are known to be open.
    void initTestCase() {
        QVERIFY(m_demo.make());
        m_md = std::make_unique<core::TMasterData>(m_demo.aliases);
        QVERIFY(m_md->tablesOpen());
        m_md->loadSelectionFromSystem();
        m_frame = std::make_unique<QMdiArea>();
        m_frame->resize(1200, 800);
        m_frame->show();
    }
    void cleanup() { m_frame->closeAllSubWindows(); }

    void codeListOpensMaximisedOnTheScreenEvenWithoutPreview() {
        m_md->selection.preview = false;
        reports::ReportPreview* preview = reports::TReptCode::open(*m_md, m_frame.get());
        QVERIFY(waitForLayout(preview));
        QMdiSubWindow* sub = m_frame->subWindowList().value(0);
        QVERIFY(sub);
        QVERIFY(sub->isMaximized());
        QCOMPARE(sub->windowTitle(), QStringLiteral("Liste des codes superviseurs"));
        QCOMPARE(preview->pageCount(), 1);
        QCOMPARE(preview->pageText(), QStringLiteral("Page 1 de 1"));
        const QStringList texts = preview->pageView()->page().texts();
        QVERIFY(texts.contains(QStringLiteral("Liste des codes superviseurs")));
        QVERIFY(texts.contains(QStringLiteral("12")));
        // Zoomed to the page width: the page fills the view's width.
        QVERIFY(preview->pageView()->width() > 1000);
    }

    // open returns the sorting window here, not a preview; the preview exists once OkClick has
    // run.
    void employeeListFollowsTheChosenOrderAndNavigatesItsPages() {
        m_md->selection.preview = true;
        m_md->selection.firstEmployee = 0;
        m_md->selection.lastEmployee = 999999;
        m_md->selection.firstDepartment = 0;
        m_md->selection.lastDepartment = 9999;
        reports::TReptEmploye* trier = reports::TReptEmploye::open(*m_md, m_frame.get());
        QCOMPARE(trier->windowTitle(), QStringLiteral("Trier"));
        QVERIFY(trier->byEmployee()->isChecked());
        trier->byCard()->setChecked(true);
        trier->OkClick();
        reports::ReportPreview* preview = trier->preview();
        QVERIFY(waitForLayout(preview));
        QVERIFY(preview->pageCount() >= 1);
        // Lines that start with "000" are taken as employee rows, and the cell after the first tab
        // is the card number.
        const QStringList lines = preview->pageView()->page().readingLines();
        QStringList cards;
        for (const QString& line : lines)
            if (line.startsWith(QStringLiteral("000")))
                cards << line.section(QLatin1Char('\t'), 1, 1);
        // Without this check an empty or very short list would count as sorted.
        QVERIFY(cards.size() > 3);
        QStringList sorted = cards;
        sorted.sort();
        QCOMPARE(cards, sorted);
        QTest::keyClick(preview, Qt::Key_PageDown);
        // Pages are counted from 0: with one page the view stays at 0, with more it moves to 1.
        QCOMPARE(preview->currentPage(), std::min(1, preview->pageCount() - 1));
    }

    // Closes the window without waiting for the layout. QPointer turns null when the preview is
    // destroyed, and QTRY_VERIFY runs the event loop until that happens.
    void closingThePreviewStopsALongLayout() {
        m_md->selection.preview = true;
        m_md->selection.title = QStringLiteral("Heures rectifiées");
        reports::ReportPreview* preview = reports::TReptDaily::open(*m_md, m_frame.get());
        QVERIFY(preview);
        QPointer<reports::ReportPreview> alive(preview);
        m_frame->closeAllSubWindows();
        QTRY_VERIFY(alive.isNull());
    }
};

QTEST_MAIN(ReportPreviewTest)
#include "reportpreview_test.moc"
