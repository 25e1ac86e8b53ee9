/*
 * Binds window names used by the main window's commands to closures that open the windows. Plain
 * windows are opened with no word back; step windows also get a callback, through which a step
 * tells a command sequence that it has ended, with an empty text for success or a message for a
 * failure. Nothing is opened at registration: the closures fetch the data module, the frame and
 * the date picker from the main window when a command runs. The backup window also gets an adapter
 * that closes and reopens the shared tables.
 */
#include "windowregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>
#include <utility>

#include "backup/windows/tbackupdialog.h"
#include "clock/windows/tformclock.h"
#include "clock/windows/tformwinpoll.h"
#include "core/masterdata.h"
#include "core/windows/tformmain.h"
#include "export/windows/tformexport.h"
#include "import/windows/tformimport.h"
#include "import/windows/tformimportdatafile.h"
#include "maintenance/windows/tformreindex.h"
#include "masterdata/tformbudget.h"
#include "masterdata/tformcard.h"
#include "masterdata/tformcode.h"
#include "masterdata/tformdept.h"
#include "masterdata/tformhrsdept.h"
#include "masterdata/tformmodel.h"
#include "masterdata/tformretard.h"
#include "punch/windows/tformauthorisation.h"
#include "punch/windows/tformcloture.h"
#include "punch/windows/tformconverttopunch.h"
#include "punch/windows/tformdelpunch.h"
#include "punch/windows/tformjournal.h"
#include "punch/windows/tformpunch.h"
#include "punch/windows/tformrevue.h"
#include "reports/windows/labelwindows.h"
#include "reports/windows/periodreportwindows.h"
#include "reports/windows/reportpreview.h"
#include "reports/windows/reportwindows.h"
#include "reports/windows/treprhrsdept.h"
#include "tools/windows/tformcalculator.h"
#include "tools/windows/tformcalendar.h"

namespace {

// The backup window closes the shared tables of the data module for a restore.
class MasterDataTables : public chronodex::backup::SharedTables {
public:
    explicit MasterDataTables(chronodex::core::TMasterData& md) : m_md(md) {}
    void closeTables() override { m_md.CloseTables(); }
    // Turns the error into text for the backup window: empty when the tables are open again,
    // otherwise the error's message.
    QString reopenTables() override {
        const chronodex::db::DbError e = m_md.OpenTables();
        return e ? e.message : QString();
    }

private:
    // Only a reference: the data module must outlive this adapter and the closure that holds it.
    chronodex::core::TMasterData& m_md;
};

}  // namespace

// The closures capture main by reference, so they may run only while it exists. runChronodex()
// calls this before FormCreate() and before it sets the date picker.
void registerChronodexWindows(chronodex::core::TFormMain& main) {
    using namespace chronodex;
    main.registerWindow(QStringLiteral("TFormDept"),
                        [&main] { masterdata::TFormDept::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TFormCard"),
                        [&main] { masterdata::TFormCard::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TFormCode"),
                        [&main] { masterdata::TFormCode::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TFormModel"),
                        [&main] { masterdata::TFormModel::open(main.masterData(), main.frame()); });
    // main.datePicker() is asked inside the closure because the picker is set only after the
    // windows are registered; a value taken at registration would come too early.
    main.registerWindow(QStringLiteral("TFormBudget"), [&main] {
        masterdata::TFormBudget::open(main.masterData(), main.datePicker(), main.frame());
    });
    main.registerWindow(QStringLiteral("TFormHrsDept"),
                        [&main] { masterdata::TFormHrsDept::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TFormRetard"),
                        [&main] { masterdata::TFormRetard::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TFormClock"),
                        [&main] { clock::TFormClock::open(main.masterData(), main.frame()); });
    // The polling commands go on once the poll has ended (the automatic run converts its records);
    // a clock not done with stops the automatic run before the conversion of incomplete data.
    main.registerStepWindow(QStringLiteral("TFormWinPoll"), [&main](core::StepDone done) {
        // The outcome of the poll is the return value, so done can be called right after it, once,
        // for success and failure alike.
        const bool polled = clock::TFormWinPoll::runInFrame(main.masterData(), main.frame());
        done(polled
                 ? QString()
                 : QStringLiteral("La collecte des poinçons de l'horloge n'a pu se terminer : la fenêtre de "
                                  "collecte en donne le compte rendu."));
    });
    main.registerWindow(QStringLiteral("TFormImportDataFile"),
                        [&main] { import::TFormImportDataFile::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TFormImport"),
                        [&main] { import::TFormImport::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TFormPunch"), [&main] {
        punch::TFormPunch::open(main.masterData(), main.frame(), main.datePicker());
    });
    main.registerWindow(QStringLiteral("TFormRevue"), [&main] {
        punch::TFormRevue::open(main.masterData(), main.frame(), main.datePicker());
    });
    main.registerWindow(QStringLiteral("TFormReIndex"),
                        [&main] { maintenance::TFormReIndex::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TFormCalculator"),
                        [&main] { tools::TFormCalculator::open(main.frame()); });
    const std::pair<const char*, tools::CalendarKind> calendars[] = {
        {"TFormCalendarMonth", tools::CalendarKind::Month},
        {"TFormCalendarQuarter", tools::CalendarKind::Quarter},
        {"TFormCalendarYear", tools::CalendarKind::Year}};
    // kind is copied into the closure, since the array it comes from ends with this function while
    // the closure runs later.
    for (const auto& [name, kind] : calendars)
        main.registerWindow(QString::fromLatin1(name), [&main, kind] {
            tools::TFormCalendar::open(kind, main.masterData(), main.frame());
        });
    // The closure shares ownership of the adapter, so it lives as long as the registration. The
    // options carry only a bare pointer to it, which would dangle after this function returns if
    // the closure did not hold the shared_ptr.
    auto tables = std::make_shared<MasterDataTables>(main.masterData());
    main.registerWindow(QStringLiteral("TBackupDialog"), [&main, tables] {
        core::TMasterData& md = main.masterData();
        backup::TBackupDialog::Options options;
        // Asks for the date format at each call, so a date is written in the format then in force.
        // The captured reference is to the data module itself and still holds after this closure
        // returns.
        options.shortDate = [&md](const QDate& d) { return md.dateFormat().formatDate(d); };
        options.tables = tables.get();
        const QString programFolder = QCoreApplication::applicationDirPath();
        options.startFolder = QFileInfo(programFolder).isWritable() ? programFolder : QDir::homePath();
        md.AliasQTAExist();
        backup::TBackupDialog::open(md.DataFolder, options, main.frame());
    });
    // The daily report of the automatic run is done once its preview has laid out every page,
    // so that the authorisation pass that follows changes no day it has still to read.
    main.registerStepWindow(QStringLiteral("TReptDaily"), [&main](core::StepDone done) {
        reports::ReportPreview* preview = reports::TReptDaily::open(main.masterData(), main.frame());
        // With no preview there is no signal to wait for, and a layout already ended may have sent
        // its signal before the connection below exists. The step is therefore ended at once, or
        // the sequence could hang.
        if (!preview || preview->layoutDone()) {
            done({});
            return;
        }
        // Done once, when the layout ends or when the preview is closed before.
        auto pending = std::make_shared<core::StepDone>(std::move(done));
        // Both connections share one callback through the shared_ptr. exchange() empties it before
        // the call: when layoutEnded comes first, d runs once, and the later destroyed finds null
        // and does nothing, even if d itself closes the preview.
        const auto fire = [pending] {
            if (core::StepDone d = std::exchange(*pending, nullptr))
                d({});
        };
        QObject::connect(preview, &reports::ReportPreview::layoutEnded, preview, fire);
        // Both connections go with the preview, and with them the last copies of the shared
        // callback.
        QObject::connect(preview, &QObject::destroyed, fire);
    });
    // The callback is moved into open() and not called here, so the end of this step is left to
    // the window and does not follow from the return of open().
    main.registerStepWindow(QStringLiteral("TFormConvertToPunch"), [&main](core::StepDone done) {
        punch::TFormConvertToPunch::open(main.masterData(), main.frame(), std::move(done));
    });
    main.registerStepWindow(QStringLiteral("TFormAuthorisation"), [&main](core::StepDone done) {
        punch::TFormAuthorisation::open(main.masterData(), main.frame(), std::move(done));
    });
    // With the preview flag the Acomba export only shows its report; the file is written when the
    // clerk prints it to the text file from the preview.
    main.registerStepWindow(QStringLiteral("TFormExportAcomba"), [&main](core::StepDone done) {
        if (!main.masterData().selection.preview) {
            exporting::TFormExport::open(main.masterData(), main.frame(), exporting::PayrollFormat::Acomba,
                                         std::move(done));
            // Needed because done was moved from just above: going on would open the report too
            // and call a callback already given away.
            return;
        }
        reports::TReptExportAcomba::open(main.masterData(), main.frame());
        // The step is reported ended as soon as the report is opened, without waiting for its
        // layout as TReptDaily does.
        done({});
    });
    // The format of these three is fixed at registration and is all that differs between them.
    // TFormExportCeridian goes with the format named Insync.
    const std::pair<const char*, exporting::PayrollFormat> exports[] = {
        {"TFormExportSages", exporting::PayrollFormat::Sage},
        {"TFormExportPayAtWork", exporting::PayrollFormat::PayAtWork},
        {"TFormExportCeridian", exporting::PayrollFormat::Insync}};
    for (const auto& [name, format] : exports)
        main.registerStepWindow(QString::fromLatin1(name), [&main, format](core::StepDone done) {
            exporting::TFormExport::open(main.masterData(), main.frame(), format, std::move(done));
        });
    // Kept out of the table above because its format depends on ExportKind, which is read when the
    // command runs, so a change made after registration is followed.
    main.registerStepWindow(QStringLiteral("TFormExportPaieEvol"), [&main](core::StepDone done) {
        exporting::TFormExport::open(main.masterData(), main.frame(),
                                     exporting::paieEvolutiveFormat(main.masterData().ExportKind),
                                     std::move(done));
    });
    main.registerStepWindow(QStringLiteral("TFormDelPunch"), [&main](core::StepDone done) {
        punch::TFormDelPunch::open(main.masterData(), main.frame(), std::move(done));
    });
    // The windows from here on are plain ones: they get no callback, so a command sequence is not
    // told of their end.
    main.registerWindow(QStringLiteral("TFormCloture"),
                        [&main] { punch::TFormCloture::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TFormJournal"),
                        [&main] { punch::TFormJournal::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TReptWeekly"),
                        [&main] { reports::TReptWeekly::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TReptPunch"),
                        [&main] { reports::TReptPunch::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TReptEmploye"),
                        [&main] { reports::TReptEmploye::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TReptCode"),
                        [&main] { reports::TReptCode::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TReptDept"),
                        [&main] { reports::TReptDept::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TReptAuthorisation"),
                        [&main] { reports::TReptAuthorisation::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TReptRetardSum"),
                        [&main] { reports::TReptRetardSum::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TReptRetardDet"),
                        [&main] { reports::TReptRetardDet::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TReptPayLedger"),
                        [&main] { reports::TReptPayLedger::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TReptAveryFront"),
                        [&main] { reports::TReptAveryFront::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TReptAveryBack"),
                        [&main] { reports::TReptAveryBack::open(main.masterData(), main.frame()); });
    // The only report here that is also given the date picker, fetched when the command runs as
    // for the budget window.
    main.registerWindow(QStringLiteral("TReptHrsDept"), [&main] {
        reports::TReptHrsDept::open(main.masterData(), main.frame(), main.datePicker());
    });
}
