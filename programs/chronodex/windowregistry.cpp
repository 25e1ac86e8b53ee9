#include "windowregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>

#include "backup/windows/tbackupdialog.h"
#include "clock/windows/tformclock.h"
#include "clock/windows/tformwinpoll.h"
#include "core/masterdata.h"
#include "core/windows/tformmain.h"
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
#include "punch/windows/tformpunch.h"
#include "reports/windows/labelwindows.h"
#include "reports/windows/periodreportwindows.h"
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
    QString reopenTables() override {
        const chronodex::db::DbError e = m_md.OpenTables();
        return e ? e.message : QString();
    }

private:
    chronodex::core::TMasterData& m_md;
};

}  // namespace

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
    main.registerWindow(QStringLiteral("TFormBudget"), [&main] {
        masterdata::TFormBudget::open(main.masterData(), main.datePicker(), main.frame());
    });
    main.registerWindow(QStringLiteral("TFormHrsDept"),
                        [&main] { masterdata::TFormHrsDept::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TFormRetard"),
                        [&main] { masterdata::TFormRetard::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TFormClock"),
                        [&main] { clock::TFormClock::open(main.masterData(), main.frame()); });
    // The polling commands go on once the poll has ended (the automatic run converts its records).
    main.registerWindow(QStringLiteral("TFormWinPoll"),
                        [&main] { clock::TFormWinPoll::runInFrame(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TFormImportDataFile"),
                        [&main] { import::TFormImportDataFile::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TFormImport"),
                        [&main] { import::TFormImport::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TFormPunch"), [&main] {
        punch::TFormPunch::open(main.masterData(), main.frame(), main.datePicker());
    });
    main.registerWindow(QStringLiteral("TFormReIndex"),
                        [&main] { maintenance::TFormReIndex::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TFormCalculator"),
                        [&main] { tools::TFormCalculator::open(main.frame()); });
    const std::pair<const char*, tools::CalendarKind> calendars[] = {
        {"TFormCalendarMonth", tools::CalendarKind::Month},
        {"TFormCalendarQuarter", tools::CalendarKind::Quarter},
        {"TFormCalendarYear", tools::CalendarKind::Year}};
    for (const auto& [name, kind] : calendars)
        main.registerWindow(QString::fromLatin1(name), [&main, kind] {
            tools::TFormCalendar::open(kind, main.masterData(), main.frame());
        });
    auto tables = std::make_shared<MasterDataTables>(main.masterData());
    main.registerWindow(QStringLiteral("TBackupDialog"), [&main, tables] {
        core::TMasterData& md = main.masterData();
        backup::TBackupDialog::Options options;
        options.shortDate = [&md](const QDate& d) { return md.dateFormat().formatDate(d); };
        options.tables = tables.get();
        const QString programFolder = QCoreApplication::applicationDirPath();
        options.startFolder = QFileInfo(programFolder).isWritable() ? programFolder : QDir::homePath();
        md.AliasQTAExist();
        backup::TBackupDialog::open(md.DataFolder, options, main.frame());
    });
    main.registerWindow(QStringLiteral("TReptDaily"),
                        [&main] { reports::TReptDaily::open(main.masterData(), main.frame()); });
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
    main.registerWindow(QStringLiteral("TReptHrsDept"), [&main] {
        reports::TReptHrsDept::open(main.masterData(), main.frame(), main.datePicker());
    });
}
