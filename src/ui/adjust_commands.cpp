#include <QCheckBox>

#include "plan/overlay.h"
#include "ui/adjust_dialog.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/plan_panel.h"
#include "ui/plan_state.h"
#include "ui/traverse_dialog.h"
#include "ui/window_util.h"

namespace quorvane {

void TForm1::TraverseClick() {
  if (FDataKind != dkMeasure) {
    deps_.dialogs->Message(Tr(TextId::ComputeNeedsMeasure));
    return;
  }
  TraverseDlg dialog(CurrentJob(), Language(), codePage_, *deps_.dialogs, this);
  connect(&dialog, &TraverseDlg::RowChosen, this, &TForm1::SelectTableRow);
  OfferCoordinates(dialog);
  deps_.dialogs->RunDialog(dialog);
  if (dialog.Traverse()) ShowAdjustedOnPlan(plan::OverlayOf(*dialog.Traverse(), PlanDecoder()));
}

void TForm1::AdjustClick() {
  if (FDataKind != dkMeasure) {
    deps_.dialogs->Message(Tr(TextId::ComputeNeedsMeasure));
    return;
  }
  AdjustDlg dialog(CurrentJob(), Language(), codePage_, *deps_.dialogs, this);
  connect(&dialog, &AdjustDlg::RowChosen, this, &TForm1::SelectTableRow);
  OfferCoordinates(dialog);
  deps_.dialogs->RunDialog(dialog);
  if (dialog.Adjustment()) ShowAdjustedOnPlan(plan::OverlayOf(*dialog.Adjustment(), PlanDecoder()));
}

void TForm1::ShowAdjustedOnPlan(plan::Overlay overlay) {
  plan_->KeepOverlay(std::move(overlay));
  PlanDock->OverlayBox->setChecked(true);
  if (PlanDock->isVisible()) RefreshPlan();
}

}  // namespace quorvane
