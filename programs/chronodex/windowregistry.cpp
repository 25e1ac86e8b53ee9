#include "windowregistry.h"

#include "core/windows/tformmain.h"
#include "masterdata/tformdept.h"
#include "punch/windows/tformpunch.h"

void registerChronodexWindows(chronodex::core::TFormMain& main) {
    using namespace chronodex;
    main.registerWindow(QStringLiteral("TFormDept"),
                        [&main] { masterdata::TFormDept::open(main.masterData(), main.frame()); });
    main.registerWindow(QStringLiteral("TFormPunch"), [&main] {
        punch::TFormPunch::open(main.masterData(), main.frame(), main.datePicker());
    });
}
