#include "exchange/exchange_commands.h"

namespace quorvane {

InputAction InputActionFor(int kind) {
  switch (kind) {
    case dkCoordinate: return InputAction::ImportPage;
    case dkCode: return InputAction::OpenCodeList;
    default: return InputAction::None;
  }
}

OutputPlan PlanOutput(int kindIndex, const Table& table) {
  OutputPlan plan;
  switch (kindIndex) {
    case 0:
      if (table.Cell(1, 1).empty()) {
        plan.action = OutputPlan::Action::Refuse;
        plan.refusal = TextId::EmptyFileExport;
        return plan;
      }
      plan.action = OutputPlan::Action::ExportPage;
      plan.enableSeparators = true;
      plan.saveFilter = TextId::FilterOutputMeasure;
      break;
    case 1:
      plan.action = OutputPlan::Action::ExportPage;
      plan.kind = dkCoordinate;
      plan.appendDxfItem = true;
      break;
    case 2: plan.action = OutputPlan::Action::SaveCodeList; break;
    default: break;
  }
  plan.chooseFirstLayout = true;
  return plan;
}

}  // namespace quorvane
