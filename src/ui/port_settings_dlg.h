#pragma once

#include <QDialog>

#include "link/framing.h"
#include "model/texts.h"

class QComboBox;
class QDialogButtonBox;

namespace quorvane {

// Data bits, parity and stop bits of the serial port, for instruments that do not speak 8N1.
class PortSettingsDlg : public QDialog {
  Q_OBJECT

 public:
  PortSettingsDlg(const Framing& current, Lang lang, QWidget* parent = nullptr);

  Framing Chosen() const;

  QComboBox* DataBitsBox;
  QComboBox* ParityBox;
  QComboBox* StopBitsBox;
  QDialogButtonBox* Buttons;
};

}  // namespace quorvane
