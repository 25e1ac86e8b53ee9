#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include "printerchoice/printerchoice.h"

using namespace chronodex;

// The printer chosen with "Configurer l'imprimante" was forgotten as soon as the dialog closed.
class PrinterChoiceTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    // Runs before each case and data row, so the folder path set by the last case cannot leak into
    // another.
    void init() { qputenv("CHRONODEX_CONFIG", m_dir.filePath("chronodex.ini").toUtf8()); }

    void theChoiceIsKeptInTheSettingsFile_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("a printer") << "Comptabilité";
        QTest::newRow("the system's default again") << "";
    }
    void theChoiceIsKeptInTheSettingsFile() {
        QFETCH(QString, name);
        // A different name is stored first; otherwise the empty row would pass even if storing an
        // empty name did nothing.
        QVERIFY(core::setConfiguredPrinterName(QStringLiteral("Avant")));
        QVERIFY(core::setConfiguredPrinterName(name));
        QCOMPARE(core::configuredPrinterName(), name);
    }

    void aPrinterThatNoLongerExistsLeavesThePrinterAsItIs() {
        QVERIFY(core::setConfiguredPrinterName(QStringLiteral("Imprimante enlevée")));
        QPrinter printer;
        // Compared with itself rather than a fixed name, since the default printer depends on the
        // machine.
        const QString before = printer.printerName();
        core::applyConfiguredPrinter(printer);
        QCOMPARE(printer.printerName(), before);
    }

    void aSettingsFileThatCannotBeWrittenIsReported() {
        qputenv("CHRONODEX_CONFIG", m_dir.path().toUtf8());  // a folder, not a file
        QVERIFY(!core::setConfiguredPrinterName(QStringLiteral("Paie")));
    }
};

QTEST_MAIN(PrinterChoiceTest)
#include "printerchoice_test.moc"
