#pragma once

#include <QDialog>
#include <optional>

#include "model/table.h"
#include "model/texts.h"
#include "survey/reduce.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace quorvane {

class CodePage;
class ControlListBox;
class Dialogs;

// Coordinates from the observations of the job in the table: the control
// list, refraction, tolerances, orientation rule and origin to use, each
// set-up's orientation with its backsights' residuals, the warnings, the
// names computed more than once, and what to do with the coordinates.
class ComputeDlg : public QDialog {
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
  std::vector<survey::ReducedPoint> PointsToWrite() const;

  // Reads the options, computes and shows the result.
  void Compute();
  // Writes the coordinates in the chosen layout, separator and unit, or as a drawing.
  void Export();

  ControlListBox* ControlBox;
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
  QCheckBox* OrientKnownCheck;
  QLineEdit* OriginNEdit;
  QLineEdit* OriginEEdit;
  QLineEdit* OriginZEdit;
  QPushButton* ComputeBtn;
  QTreeWidget* SetupTree;
  QTableWidget* WarningTable;
  QTableWidget* RepeatedTable;
  QLabel* SummaryLabel;
  QComboBox* ExportLayoutBox;
  QComboBox* ExportSepBox;
  QComboBox* ExportUnitBox;
  QComboBox* RepeatedRuleBox;
  QPushButton* ExportBtn;
  QPushButton* ToTableBtn;
  QPushButton* CloseBtn;

 signals:
  // A warning's table row was chosen (double click or Enter).
  void RowChosen(int row);
  // The user asks for the coordinates as the table's coordinate data.
  void PutIntoTable();

 private:
  QString Tr(TextId id) const;
  QString Names(std::string_view cells) const;
  std::optional<survey::ReduceOptions> ReadOptions();
  void ShowResult();
  void ShowRepeated();

  std::shared_ptr<const survey::Job> job_;
  Lang lang_;
  const CodePage& codePage_;
  Dialogs& dialogs_;
  std::optional<survey::Reduction> reduction_;
  std::vector<survey::KnownPoint> lastControl_;
  std::optional<double> lastRefraction_;
};

}  // namespace quorvane
