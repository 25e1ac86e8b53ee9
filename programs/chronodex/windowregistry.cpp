#include "windowregistry.h"

#include "core/windows/tformmain.h"
#include "masterdata/tformdept.h"
#include "reports/windows/reportwindows.h"

void registerChronodexWindows(chronodex::core::TFormMain& main) {
    using namespace chronodex;
    main.registerWindow(QStringLiteral("TFormDept"),
                        [&main] { masterdata::TFormDept::open(main.masterData(), main.frame()); });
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
}
