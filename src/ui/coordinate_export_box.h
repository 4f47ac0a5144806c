#pragma once

#include <QGroupBox>
#include <span>

#include "model/texts.h"
#include "survey/reduce.h"

class QComboBox;
class QHBoxLayout;
class QPushButton;

namespace quorvane {

class Dialogs;

// What a computation does with its coordinates: writes them in a layout,
// with a separator and in a length unit (or as a drawing), or puts them into
// the table. The dialog around it says which points and wires the buttons.
class CoordinateExportBox : public QGroupBox {
  Q_OBJECT

 public:
  CoordinateExportBox(Lang lang, Dialogs& dialogs, QWidget* parent = nullptr);

  // Asks for the file (and whether to replace it) and writes `points` as the
  // choosers say; false when the user cancelled or writing failed (the error
  // is shown).
  bool Export(std::span<const survey::ReducedPoint> points);
  // Both buttons, as there is something to write.
  void SetReady(bool ready);
  // A labelled option of the dialog's own, placed and tabbed to before Export....
  void AddOption(QWidget* label, QWidget* control);

  QComboBox* ExportLayoutBox;
  QComboBox* ExportSepBox;
  QComboBox* ExportUnitBox;
  QPushButton* ExportBtn;
  QPushButton* ToTableBtn;

 private:
  Lang lang_;
  Dialogs& dialogs_;
  QHBoxLayout* row_;
};

}  // namespace quorvane
