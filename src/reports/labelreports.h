#pragma once

#include <QString>

#include "listreports.h"
#include "reportdefinition.h"
#include "reportselection.h"

namespace chronodex::reports {

// Where the front label prints the function or the department name.
enum class LabelLine { None, Top, Bottom };

struct LabelOptions {
    EmployeeOrder order = EmployeeOrder::Card;
    int firstLabel = 1;  // 1 to kLabelsPerSheet: the labels before it stay blank
    LabelLine function = LabelLine::None;
    LabelLine department = LabelLine::None;
};

// The label sheet: letter paper, three columns of ten labels of 25.4 mm.
constexpr int kLabelsPerSheet = 30;
constexpr int kLabelsPerColumn = 10;
constexpr double kLabelHeight = 25.4;
constexpr double kLabelWidth = 66.802;
constexpr double kSheetTop = 12.7;
constexpr double kSheetBottom = 6.35;
constexpr double kColumnLefts[] = {4.826, 74.676, 144.526};

// The text of a front line: the function and/or the department name the options put there; both
// joined by " - " when both options chose the same line.
QString frontLabelLine(LabelLine line, const LabelOptions& options, const QString& function,
                       const QString& department);

// One label per card of the selection: the front of the time card (name, with the function and the
// department on optional lines) and its back (name and card number).
ReportDefinition frontLabels(const ReportSelection& selection, const LabelOptions& options);
ReportDefinition backLabels(const ReportSelection& selection, const LabelOptions& options);

}  // namespace chronodex::reports
