#pragma once

#include <QGroupBox>
#include <optional>
#include <vector>

#include "model/length_units.h"
#include "model/texts.h"
#include "survey/reduce.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvane {

class Dialogs;

// The control list of a computation, chosen and read as Compute coordinates
// reads it: a coordinate file in a layout and with a separator, as Import
// reads one, its coordinates in a length unit of their own.
class ControlListBox : public QGroupBox {
  Q_OBJECT

 public:
  ControlListBox(Lang lang, Dialogs& dialogs, QWidget* parent = nullptr);

  // The points of the chosen file in metres (none when no file is chosen),
  // or nullopt after telling the user why the file gives none.
  std::optional<std::vector<survey::KnownPoint>> Read();

  QLineEdit* KnownEdit;
  QPushButton* KnownBtn;
  QComboBox* KnownLayoutBox;
  QComboBox* KnownSepBox;
  QComboBox* KnownUnitBox;

 private:
  Lang lang_;
  Dialogs& dialogs_;
};

// A label that names its control, for keyboard users (its mnemonic) and screen readers.
QLabel* LabelFor(const QString& text, QWidget* control);

// A chooser of the three length units, metres first; UnitAt gives the chosen one.
QComboBox* UnitChooser(const char* name, Lang lang);
LengthUnit UnitAt(const QComboBox* box);

}  // namespace quorvane
