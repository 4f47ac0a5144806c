#pragma once

#include <optional>

#include "model/table.h"
#include "ui/computation_dialog.h"

class QCheckBox;
class QLineEdit;
class QTreeWidget;

namespace quorvane {

// Coordinates from the observations of the job in the table: the control
// list, refraction, tolerances, orientation rule and origin to use, each
// set-up's orientation with its backsights' residuals, the warnings, the
// names computed more than once, and what to do with the coordinates.
class ComputeDlg : public ComputationDlg {
  Q_OBJECT

 public:
  ComputeDlg(std::shared_ptr<const survey::Job> job, Lang lang, const CodePage& codePage, Dialogs& dialogs,
             QWidget* parent = nullptr);

  // The last computation; null before the first.
  const survey::Reduction* Reduction() const { return reduction_ ? &*reduction_ : nullptr; }
  // The control list and refraction of the last computation, which the plan view reuses.
  const std::vector<survey::KnownPoint>& LastControl() const { return lastControl_; }
  std::optional<double> LastRefraction() const { return lastRefraction_; }
  // The points of the last computation as the export and the table get them: a name computed more
  // than once as RepeatedRuleBox says.
  std::vector<survey::ReducedPoint> PointsToWrite() const override;

  void Compute() override;

  // The control list's controls, inside ControlBox.
  QLineEdit* KnownEdit;
  QPushButton* KnownBtn;
  QComboBox* KnownLayoutBox;
  QComboBox* KnownSepBox;
  QComboBox* KnownUnitBox;
  QCheckBox* RefractionCheck;
  QLineEdit* RefractionEdit;
  QLineEdit* ToleranceSecondsEdit;
  QLineEdit* ToleranceMetresEdit;
  QLineEdit* ToleranceHeightEdit;
  QCheckBox* OrientKnownCheck;
  QLineEdit* OriginNEdit;
  QLineEdit* OriginEEdit;
  QLineEdit* OriginZEdit;
  QTreeWidget* SetupTree;
  QTableWidget* RepeatedTable;
  QComboBox* RepeatedRuleBox;

 private:
  std::optional<survey::ReduceOptions> ReadOptions();
  void ShowResult();
  void ShowRepeated();

  std::optional<survey::Reduction> reduction_;
  std::vector<survey::KnownPoint> lastControl_;
  std::optional<double> lastRefraction_;
};

}  // namespace quorvane
