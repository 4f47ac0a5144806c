#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "plan/plan.h"
#include "ui/grid_model.h"
#include "ui/grid_view.h"
#include "ui/main_window.h"
#include "ui/plan_canvas.h"
#include "ui/plan_panel.h"
#include "ui/plan_state.h"
#include "ui/window_util.h"

// The plan view beside the table, and the link between the two selections.

namespace quorvane {

void TForm1::BuildPlanView() {
  PlanDock = new PlanPanel(Language(), *deps_.dialogs, this);
  addDockWidget(Qt::RightDockWidgetArea, PlanDock);
  PlanDock->hide();
  PlanAction = Named(PlanDock->toggleViewAction(), "PlanAction");
  PlanAction->setText(Tr(TextId::ActionPlanView));
  PlanAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
  ViewMenu = Named(menuBar()->addMenu(Tr(TextId::MenuView)), "ViewMenu");
  ViewMenu->addAction(PlanAction);

  plan_ = new PlanState(this);
  connect(plan_, &PlanState::Due, this, &TForm1::RefreshPlan);
  auto later = [this] {
    if (PlanDock->isVisible()) plan_->RefreshLater();
  };
  connect(model_, &QAbstractItemModel::dataChanged, this, later);
  connect(model_, &QAbstractItemModel::rowsInserted, this, later);
  connect(model_, &QAbstractItemModel::rowsRemoved, this, later);
  connect(model_, &QAbstractItemModel::modelReset, this, later);
  // Another table: the adjusted results were of the job before it.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { plan_->KeepOverlay({}); });
  connect(PlanDock, &PlanPanel::ToleranceChanged, this, later);
  connect(PlanDock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    if (visible) RefreshPlan();
  });
  // The main page keeps its size: the window grows by the panel the first time it docks.
  connect(PlanAction, &QAction::toggled, this, [this, grown = false](bool on) mutable {
    if (!on || grown || PlanDock->isFloating()) return;
    grown = true;
    resize(width() + PlanDock->sizeHint().width(), height());
  });
  // A row chosen in the table brings its point into sight.
  auto chosen = [this] { ShowPlanSelection(true); };
  connect(StrGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this, chosen);
  connect(StrGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, chosen);
  connect(PlanDock->Canvas, &PlanCanvas::PointChosen, this, &TForm1::ChoosePlanPoint);
}

plan::DecodeCells TForm1::PlanDecoder() const {
  return [this](std::string_view cells) { return codePage_.Decode(cells).toStdString(); };
}

void TForm1::RefreshPlan() {
  const plan::DecodeCells decode = PlanDecoder();
  const PlanState::JobOfTable job = [this] { return CurrentJob(); };
  PlanDock->SetOverlay(plan_->Overlay());
  PlanDock->SetPlan(plan_->Make(table_, FDataKind, job, PlanDock->ToleranceSeconds(), PlanDock->ToleranceMetres(),
                                Language(), decode),
                    false);
  ShowPlanSelection(false);
}

void TForm1::ShowPlanSelection(bool reveal) {
  if (!PlanDock->isVisible()) return;
  // The grid selects one cell at a time: its current row, and any selected range as well.
  std::vector<int> rows;
  if (const QModelIndex current = StrGrid->currentIndex(); current.isValid()) rows.push_back(current.row() + 1);
  for (const QItemSelectionRange& range : StrGrid->selectionModel()->selection()) {
    for (int modelRow = range.top(); modelRow <= range.bottom(); ++modelRow) rows.push_back(modelRow + 1);
  }
  if (auto points = plan_->PointsAt(rows, FDataKind == dkMeasure)) {
    PlanDock->Canvas->SetSelected(std::move(*points), reveal);
  }
}

void TForm1::ChoosePlanPoint(int point) {
  const int row = PlanDock->Canvas->Plan().points.at(static_cast<std::size_t>(point)).row;
  StrGrid->SetCurrentCell(std::max(1, table_.Col()), row);
}

}  // namespace quorvane
