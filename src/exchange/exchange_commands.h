#pragma once

#include <optional>

#include "model/data_kind.h"
#include "model/table.h"
#include "model/texts.h"

namespace quorvane {

// What the Input command does for the current data kind.
enum class InputAction {
  None,          // measurement data: nothing
  ImportPage,    // coordinate data: blank coordinate table, exchange page in import mode,
                 // the drawing item removed, ExchangeInputHint in panel 0, panel 1 emptied
  OpenCodeList,  // code data: blank code table, then the open dialog (cancel: blank measurement table)
};
InputAction InputActionFor(int kind);

// What the Output command does for the kind chooser's index (0 measurement,
// 1 coordinate, 2 code data).
struct OutputPlan {
  enum class Action {
    Refuse,        // show `refusal`, change nothing else
    ExportPage,    // the exchange page in export mode
    SaveCodeList,  // the save dialog; a chosen file sets the code kind and gets the code list
    None,
  };
  Action action = Action::None;
  std::optional<TextId> refusal;
  std::optional<TDataKind> kind;     // the kind set at once; the table keeps its content
  bool appendDxfItem = false;        // append kDxfItemText when the list does not hold it yet
  bool enableSeparators = false;     // the separator group is switched on
  std::optional<TextId> saveFilter;  // the filter the export of measurement data keeps
  bool chooseFirstLayout = false;    // the layout list ends on layout 1
};
OutputPlan PlanOutput(int kindIndex, const Table& table);

}  // namespace quorvane
