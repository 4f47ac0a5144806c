#pragma once

#include <optional>
#include <vector>

#include "survey/adjustment.h"
#include "ui/computation_dialog.h"

class QLineEdit;

namespace quorvane {

// The least-squares adjustment of the job: the control list, the points held
// fixed and the observations' standard deviations; m0, the degrees of freedom
// and the chi-square test; the points with their standard deviations and
// error ellipses, which it writes or puts into the table; every residual, a
// likely blunder's selected; the warnings.
class AdjustDlg : public ComputationDlg {
  Q_OBJECT

 public:
  AdjustDlg(std::shared_ptr<const survey::Job> job, Lang lang, const CodePage& codePage, Dialogs& dialogs,
            QWidget* parent = nullptr);

  // The last adjustment; null before the first and after a failure.
  const survey::Adjustment* Adjustment() const { return adjustment_ ? &*adjustment_ : nullptr; }
  // Its points, each with the job's code of its name.
  std::vector<survey::ReducedPoint> PointsToWrite() const override;

  void Compute() override;

  QLineEdit* FixedEdit;
  QLineEdit* SigmaDirectionEdit;
  QLineEdit* SigmaDistanceEdit;
  QLineEdit* SigmaZenithEdit;
  QLabel* ResultLabel;
  QTableWidget* PointTable;
  QTableWidget* ResidualTable;

 private:
  std::optional<survey::AdjustOptions> ReadOptions(const std::vector<survey::KnownPoint>& known);
  void ShowResult();

  std::vector<survey::SetupInput> setups_;
  std::optional<survey::Adjustment> adjustment_;
};

}  // namespace quorvane
