#include "windowregistry.h"

#include "core/windows/tformmain.h"
#include "masterdata/tformdept.h"

void registerChronodexWindows(chronodex::core::TFormMain& main) {
    using namespace chronodex;
    main.registerWindow(QStringLiteral("TFormDept"),
                        [&main] { masterdata::TFormDept::open(main.masterData(), main.frame()); });
}
