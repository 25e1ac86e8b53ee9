#pragma once

namespace chronodex::core {

// Which parts of the period dialog a command shows.
struct PeriodParts {
    bool branch = false;
    bool model = false;
    bool preview = false;
    bool departments = false;
    bool employees = false;
    bool dates = false;

    static PeriodParts all() { return {true, true, true, true, true, true}; }
    static PeriodParts branchAndModel() { return {true, true, false, false, false, false}; }
    // Branch, departments, employees and dates, with or without the preview box.
    static PeriodParts ranges(bool preview) { return {true, false, preview, true, true, true}; }
    static PeriodParts branchDates(bool preview) { return {true, false, preview, false, false, true}; }
    static PeriodParts branchLists(bool preview) { return {true, false, preview, true, true, false}; }
};

}  // namespace chronodex::core
