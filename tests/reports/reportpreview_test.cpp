/*
 * Drives the report preview as a user would, in an MDI frame over a demo installation. Each test
 * sets the shared selection or report language, opens a report, and in most cases waits for its
 * layout to end before it reads pages, buttons or zoom. The master data and the frame live for the
 * whole run, while cleanup closes the windows and puts the language back to French. Texts that
 * come from Qt itself are checked only where its French translations could be installed.
 */
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "core/masterdata.h"
#include "reports/windows/pageview.h"
#include "reports/windows/reportpreview.h"
#include "reports/windows/reportwindows.h"
#include "ui/frenchtranslations.h"
#include "windowtestsupport.h"

using namespace chronodex;

class ReportPreviewTest : public QObject {
    Q_OBJECT
private:
    // The folder, the master data and the frame are declared in the order they depend on each
    // other, so they are destroyed in reverse and open previews go before the data they were
    // given.
    testing::DemoFolder m_demo;
    std::unique_ptr<core::TMasterData> m_md;
    std::unique_ptr<QMdiArea> m_frame;
    // Whether Qt's own French texts were found. Without them the checks on Qt's buttons are
    // skipped rather than failed.
    bool m_frenchQtTexts = false;

    // True once the layout has ended, within one minute. wait() needs a new signal, so
    // layoutDone() is asked first: a short report that is already finished would otherwise use up
    // the minute and fail. A null preview, from a report that did not open, gives false.
    static bool waitForLayout(reports::ReportPreview* preview) {
        if (!preview)
            return false;
        QSignalSpy ended(preview, &reports::ReportPreview::layoutEnded);
        return preview->layoutDone() || ended.wait(60000);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_demo.make());
        m_md = std::make_unique<core::TMasterData>(m_demo.aliases);
        QVERIFY(m_md->tablesOpen());
        m_md->loadSelectionFromSystem();
        m_frame = std::make_unique<QMdiArea>();
        m_frame->resize(1200, 800);
        // The frame has to be shown at a known size, because the tests below check scroll bar
        // visibility and a page wider than 1000 pixels.
        m_frame->show();
        m_frenchQtTexts = ui::installFrenchTranslations(*QCoreApplication::instance());
    }
    // Runs after each test function and each data row, failed ones included, so an English row
    // does not leave its language to the tests that expect French titles.
    void cleanup() {
        m_frame->closeAllSubWindows();
        m_md->reportLanguage = core::ReportLanguage::French;
    }

    // The report engine's own texts follow the language: French for "FR", English otherwise.
    void thePreviewSpeaksTheReportLanguage_data() {
        // Each row must stream its values in the order of these columns, and QFETCH finds them by
        // name with the same type.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("firstTip");
        QTest::addColumn<QString>("zoom");
        QTest::addColumn<QString>("pageText");
        QTest::addColumn<QString>("dialogTitle");
        QTest::newRow("FR") << "FR" << QStringList{"&Imprimer...", "&Enregistrer en PDF...", "&Fermer"}
                            << "Première page (Début)"
                            << "Largeur de page"
                            << "Page 1 de 1"
                            << "Enregistrer le rapport en PDF";
        QTest::newRow("EN") << "EN" << QStringList{"&Print...", "&Save as PDF...", "&Close"}
                            << "First page (Home)"
                            << "Page width"
                            << "Page 1 of 1"
                            << "Save the report as PDF";
        QTest::newRow("ES") << "ES" << QStringList{"&Print...", "&Save as PDF...", "&Close"}
                            << "First page (Home)"
                            << "Page width"
                            << "Page 1 of 1"
                            << "Save the report as PDF";
    }
    void thePreviewSpeaksTheReportLanguage() {
        QFETCH(QString, lang);
        QFETCH(QStringList, buttons);
        // Set before open, so that the preview is built in this language.
        m_md->reportLanguage = core::reportLanguageFor(lang);
        reports::ReportPreview* preview = reports::TReptCode::open(*m_md, m_frame.get());
        QVERIFY(waitForLayout(preview));
        QStringList texts;
        for (QPushButton* b : preview->findChildren<QPushButton*>())
            texts << b->text();
        // The ampersand marks the shortcut letter and is part of the button's text, so the
        // expected strings carry it too.
        for (const QString& b : buttons)
            QVERIFY2(texts.contains(b), qPrintable(b + " in " + texts.join(", ")));
        QStringList tips;
        for (QToolButton* b : preview->findChildren<QToolButton*>())
            tips << b->toolTip();
        QFETCH(QString, firstTip);
        QVERIFY2(tips.contains(firstTip), qPrintable(tips.join(", ")));
        QFETCH(QString, zoom);
        QCOMPARE(preview->findChild<QComboBox*>()->itemText(0), zoom);
        QFETCH(QString, pageText);
        QCOMPARE(preview->pageText(), pageText);

        // The save dialog it opens: its title, and Qt's own buttons in the same language.
        QFETCH(QString, dialogTitle);
        QString seenTitle;
        QStringList seenButtons;
        // The click further down does not return while the save dialog is open, so the dialog has
        // to be read from inside its own event loop. This timer looks every 20 ms for a modal
        // window, notes its title and buttons, and closes it, which lets the click return. It must
        // be started before the click.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            seenTitle = modal->windowTitle();
            for (QDialogButtonBox* box : modal->findChildren<QDialogButtonBox*>())
                for (QAbstractButton* b : box->buttons())
                    seenButtons << b->text();
            // Stopped before closing, so that a later tick does not collect the buttons twice.
            poll.stop();
            modal->close();
        });
        poll.start(20);
        // Found by its text in the row's language; buttons[1] is the PDF button in each row.
        QPushButton* pdf = nullptr;
        for (QPushButton* b : preview->findChildren<QPushButton*>())
            if (b->text() == buttons[1])
                pdf = b;
        QVERIFY(pdf);
        pdf->click();
        // Empty if no modal window came up, so this also proves that the dialog opened. It stands
        // before the skip because the title does not depend on Qt's translations.
        QCOMPARE(seenTitle, dialogTitle);
        if (!m_frenchQtTexts)
            QSKIP("Qt's French texts (qt6-translations-l10n) are not installed: its buttons stay English");
        const QString cancel = lang == "FR" ? QStringLiteral("Annuler") : QStringLiteral("Cancel");
        // filter() keeps texts that contain the word, so an accelerator mark does not matter, and
        // the count must be exactly one.
        QVERIFY2(seenButtons.filter(cancel).size() == 1, qPrintable(seenButtons.join(", ")));
    }

    // Qt's own texts are English while the guard lives, French again afterwards.
    void qtTextsInEnglishSetsTheFrenchTextsAsideForAWhile() {
        if (!m_frenchQtTexts)
            QSKIP("Qt's French texts (qt6-translations-l10n) are not installed");
        // Builds a new box at each call, so its text is looked up with the translators installed
        // at that moment.
        const auto cancelText = [] {
            QDialogButtonBox box(QDialogButtonBox::Cancel);
            return box.button(QDialogButtonBox::Cancel)->text();
        };
        QCOMPARE(cancelText(), QStringLiteral("Annuler"));
        {
            // The guard's life is the inner block: leaving it must bring the French texts back.
            // Built with false, as further down, it changes nothing.
            const ui::QtTextsInEnglish english(true);
            QCOMPARE(cancelText(), QStringLiteral("Cancel"));
        }
        QCOMPARE(cancelText(), QStringLiteral("Annuler"));
        const ui::QtTextsInEnglish french(false);
        QCOMPARE(cancelText(), QStringLiteral("Annuler"));
    }

    void codeListOpensMaximisedOnTheScreenEvenWithoutPreview() {
        m_md->selection.preview = false;
        reports::ReportPreview* preview = reports::TReptCode::open(*m_md, m_frame.get());
        QVERIFY(waitForLayout(preview));
        // value(0) gives null for an empty list where indexing would be out of range, so the next
        // check can report it.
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
        // ... and fits it from the first page on: the vertical scroll bar of a page taller than
        // the view leaves no horizontal one, and fitting again changes nothing.
        auto* scroll = preview->findChild<QScrollArea*>();
        QVERIFY(scroll);
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        // A maximum of 0 means there is nothing to scroll sideways. A width computed without the
        // vertical bar would make the page too wide by that bar.
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        const int fitted = preview->pageView()->width();
        preview->setZoom(reports::ReportPreview::Zoom::PageWidth);
        QCOMPARE(preview->pageView()->width(), fitted);
        // The list covers no period: "Enregistrer en PDF" proposes its title alone.
        QCOMPARE(preview->pdfName(), QStringLiteral("Liste des codes superviseurs.pdf"));
    }

    // Goes through the sort window first: the option is chosen there, OkClick starts the report,
    // and the preview is then taken from that window. The ranges are set wide so that they do not
    // narrow the list.
    void employeeListFollowsTheChosenOrderAndNavigatesItsPages() {
        m_md->selection.preview = true;
        m_md->selection.firstEmployee = 0;
        m_md->selection.lastEmployee = 999999;
        m_md->selection.firstDepartment = 0;
        m_md->selection.lastDepartment = 9999;
        reports::TReptEmploye* trier = reports::TReptEmploye::open(*m_md, m_frame.get());
        QCOMPARE(trier->windowTitle(), QStringLiteral("Trier"));
        QVERIFY(trier->byEmployee()->isChecked());
        // The window starts on the employee order, so the other choice is needed to show that the
        // option is obeyed.
        trier->byCard()->setChecked(true);
        trier->OkClick();
        reports::ReportPreview* preview = trier->preview();
        QVERIFY(waitForLayout(preview));
        QVERIFY(preview->pageCount() >= 1);
        // Rows are told from headings by their leading "000", and the card is the second
        // tab-separated cell: "0001\t57\tx" would give "57".
        const QStringList lines = preview->pageView()->page().readingLines();
        QStringList cards;
        for (const QString& line : lines)
            if (line.startsWith(QStringLiteral("000")))
                cards << line.section(QLatin1Char('\t'), 1, 1);
        // With one or no card the comparison below would hold whatever the order.
        QVERIFY(cards.size() > 3);
        QStringList sorted = cards;
        // This sorts as text, where "10" comes before "9", so it agrees with a numeric order only
        // for cards of equal length.
        sorted.sort();
        QCOMPARE(cards, sorted);
        QTest::keyClick(preview, Qt::Key_PageDown);
        // Pages count from 0. With three pages the key leads to page 1; with a single page min(1,
        // 0) keeps it on page 0.
        QCOMPARE(preview->currentPage(), std::min(1, preview->pageCount() - 1));
    }

    // Does not wait for the layout, so the window can be closed while it is still running. The
    // QPointer turns null when the preview is deleted, and QTRY_VERIFY keeps the event loop going
    // until then, as the deletion may come later than the close.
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
