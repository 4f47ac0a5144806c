#include "ui/port_settings_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

#include "ui/window_util.h"

namespace quorvane {

PortSettingsDlg::PortSettingsDlg(const Framing& current, Lang lang, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PortSettingsDlg"));
  setWindowTitle(FromUtf8(Text(TextId::PortSettingsTitle, lang)));
  auto* form = new QFormLayout(this);

  DataBitsBox = Named(new QComboBox, "DataBitsBox");
  DataBitsBox->addItem(QStringLiteral("7"), 7);
  DataBitsBox->addItem(QStringLiteral("8"), 8);
  DataBitsBox->setCurrentIndex(DataBitsBox->findData(current.dataBits));

  ParityBox = Named(new QComboBox, "ParityBox");
  const std::pair<Parity, TextId> parities[] = {
      {Parity::None, TextId::ParityNone}, {Parity::Even, TextId::ParityEven}, {Parity::Odd, TextId::ParityOdd}};
  for (const auto& [parity, id] : parities) ParityBox->addItem(FromUtf8(Text(id, lang)), static_cast<int>(parity));
  ParityBox->setCurrentIndex(ParityBox->findData(static_cast<int>(current.parity)));

  StopBitsBox = Named(new QComboBox, "StopBitsBox");
  StopBitsBox->addItem(QStringLiteral("1"), 1);
  StopBitsBox->addItem(QStringLiteral("2"), 2);
  StopBitsBox->setCurrentIndex(StopBitsBox->findData(current.stopBits));

  const std::pair<QComboBox*, TextId> rows[] = {
      {DataBitsBox, TextId::LabelDataBits}, {ParityBox, TextId::LabelParity}, {StopBitsBox, TextId::LabelStopBits}};
  for (const auto& [box, id] : rows) {
    auto* label = new QLabel(FromUtf8(Text(id, lang)));
    // The label names its chooser for screen readers and moves the focus there.
    label->setBuddy(box);
    box->setAccessibleName(label->text());
    form->addRow(label, box);
  }

  Buttons = Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), "Buttons");
  Buttons->button(QDialogButtonBox::Ok)->setText(FromUtf8(Text(TextId::BtnOk, lang)));
  Buttons->button(QDialogButtonBox::Cancel)->setText(FromUtf8(Text(TextId::BtnCancel, lang)));
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(Buttons);
}

Framing PortSettingsDlg::Chosen() const {
  return {DataBitsBox->currentData().toInt(), static_cast<Parity>(ParityBox->currentData().toInt()),
          StopBitsBox->currentData().toInt()};
}

}  // namespace quorvane
