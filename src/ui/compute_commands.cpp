#include <QComboBox>
#include <QSignalBlocker>
#include <QStackedWidget>

#include "ui/compute_dialog.h"
#include "ui/dialogs.h"
#include "ui/grid_model.h"
#include "ui/grid_view.h"
#include "ui/main_window.h"
#include "ui/plan_panel.h"
#include "ui/plan_state.h"
#include "ui/window_util.h"

namespace quorvane {

void TForm1::ComputeCoordinatesClick() {
  if (FDataKind != dkMeasure) {
    deps_.dialogs->Message(Tr(TextId::ComputeNeedsMeasure));
    return;
  }
  ComputeDlg dialog(CurrentJob(), Language(), codePage_, *deps_.dialogs, this);
  connect(&dialog, &ComputeDlg::RowChosen, this, &TForm1::SelectTableRow);
  OfferCoordinates(dialog);
  deps_.dialogs->RunDialog(dialog);
  if (dialog.Reduction()) {
    plan_->KeepComputation(dialog.LastControl(), dialog.LastRefraction());
    if (PlanDock->isVisible()) RefreshPlan();
  }
}

std::shared_ptr<const survey::Job> TForm1::CurrentJob() const {
  if (!keptJob_ || keptJobStamp_ != table_.Stamp()) {
    keptJob_ = std::make_shared<const survey::Job>(survey::JobFromTable(table_));
    keptJobStamp_ = table_.Stamp();
  }
  return keptJob_;
}

void TForm1::KeepJob(survey::Job job) {
  keptJob_ = std::make_shared<const survey::Job>(std::move(job));
  keptJobStamp_ = table_.Stamp();
}

void TForm1::SelectTableRow(int row) {
  if (row < 1 || row >= table_.RowCount()) return;
  table_.SetRow(row);
  table_.SetCol(1);
  ShowCurrentRow();
}

void TForm1::OfferCoordinates(ComputationDlg& dialog) {
  connect(&dialog, &ComputationDlg::PutIntoTable, this, [this, &dialog] {
    // The job leaves the table, so the dialog that shows it closes. The points go in as they would be exported.
    survey::Reduction chosen;
    chosen.points = dialog.PointsToWrite();
    if (chosen.points.empty()) return;
    if (PutCoordinatesIntoTable(chosen)) dialog.accept();
  });
}

bool TForm1::PutCoordinatesIntoTable(const survey::Reduction& reduction) {
  if (!deps_.dialogs->Ask(Tr(TextId::ClearCaption), Tr(TextId::ClearQuestion))) return false;
  FDataKind = dkCoordinate;
  {
    const QSignalBlocker quiet(ComboBox2);
    ComboBox2->setCurrentIndex(dkCoordinate - 1);
  }
  SetKindCommands(FDataKind);
  ApplyTableLayout(FDataKind);
  Table coordinates = survey::CoordinateTable(reduction, Language());
  model_->Replace(std::move(coordinates));
  PageControl1->setCurrentWidget(TabSheet1);
  ShowRowTotal(table_.Total());
  return true;
}

}  // namespace quorvane
