#include "windowregistry.h"

#include "core/windows/tformmain.h"
#include "maintenance/windows/tformreindex.h"
#include "masterdata/tformdept.h"

void registerChronodexWindows(chronodex::core::TFormMain& main) {
    using namespace chronodex;
    main.registerWindow(QStringLiteral("TFormDept"),
                        [&main] { masterdata::TFormDept::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TFormReIndex"),
                        [&main] { maintenance::TFormReIndex::open(main.masterData(), main.frame()); });
}
