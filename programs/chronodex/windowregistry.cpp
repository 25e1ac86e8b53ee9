#include "windowregistry.h"

#include "core/windows/tformmain.h"
#include "maintenance/windows/tformreindex.h"
#include "masterdata/tformdept.h"
#include "tools/windows/tformcalculator.h"
#include "tools/windows/tformcalendar.h"

void registerChronodexWindows(chronodex::core::TFormMain& main) {
    using namespace chronodex;
    main.registerWindow(QStringLiteral("TFormDept"),
                        [&main] { masterdata::TFormDept::open(main.masterData(), main.frame()); });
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
}
