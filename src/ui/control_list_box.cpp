#include "ui/control_list_box.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <algorithm>

#include "exchange/coordinate_import.h"
#include "exchange/coordinate_layouts.h"
#include "files/file_probe.h"
#include "model/data_kind.h"
#include "model/table_ops.h"
#include "ui/dialogs.h"
#include "ui/length_unit_dlg.h"
#include "ui/window_util.h"

namespace quorvane {

QLabel* LabelFor(const QString& text, QWidget* control) {
  auto* label = new QLabel(text);
  label->setBuddy(control);
  control->setAccessibleName(QString(text).remove(QLatin1Char('&')));
  return label;
}

QComboBox* UnitChooser(const char* name, Lang lang) {
  auto* box = Named(new QComboBox, name);
  for (const LengthUnit unit : kLengthUnits)
    box->addItem(FromUtf8(Text(UnitChoiceText(unit), lang)).remove(QLatin1Char('&')));
  return box;
}

LengthUnit UnitAt(const QComboBox* box) {
  const int at = box->currentIndex();
  return at >= 0 && at < static_cast<int>(std::size(kLengthUnits)) ? kLengthUnits[at] : LengthUnit::Metres;
}

ControlListBox::ControlListBox(Lang lang, Dialogs& dialogs, QWidget* parent)
    : QGroupBox(FromUtf8(Text(TextId::ComputeControlGroup, lang)), parent), lang_(lang), dialogs_(dialogs) {
  setObjectName(QStringLiteral("ControlGroup"));
  auto* form = new QFormLayout(this);
  KnownEdit = Named(new QLineEdit, "KnownEdit");
  KnownBtn = Button("KnownBtn");
  KnownBtn->setText(FromUtf8(Text(TextId::ComputeBrowse, lang)));
  KnownBtn->setAccessibleName(KnownBtn->text().remove(QLatin1Char('&')));
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(KnownEdit, 1);
  fileRow->addWidget(KnownBtn);
  form->addRow(LabelFor(FromUtf8(Text(TextId::ComputeControlFile, lang)), KnownEdit), fileRow);
  KnownLayoutBox = Named(new QComboBox, "KnownLayoutBox");
  for (const CoordinateLayout& layout : CoordinateLayouts()) KnownLayoutBox->addItem(FromUtf8(layout.item));
  form->addRow(LabelFor(FromUtf8(Text(TextId::ComputeLayout, lang)), KnownLayoutBox), KnownLayoutBox);
  KnownSepBox = Named(new QComboBox, "KnownSepBox");
  for (const SeparatorInfo& separator : Separators()) KnownSepBox->addItem(FromUtf8(Text(separator.caption, lang)));
  form->addRow(LabelFor(FromUtf8(Text(TextId::ComputeSeparator, lang)), KnownSepBox), KnownSepBox);
  KnownUnitBox = UnitChooser("KnownUnitBox", lang);
  form->addRow(LabelFor(FromUtf8(Text(TextId::ComputeControlUnit, lang)), KnownUnitBox), KnownUnitBox);
  connect(KnownBtn, &QPushButton::clicked, this, [this] {
    if (auto path = dialogs_.OpenFileName(FromUtf8(Text(ImportFilterId(KnownLayoutBox->currentIndex()), lang_))))
      KnownEdit->setText(*path);
  });
}

std::optional<std::vector<survey::KnownPoint>> ControlListBox::Read() {
  const QString path = KnownEdit->text().trimmed();
  if (path.isEmpty()) return std::vector<survey::KnownPoint>();
  Table table;
  ApplyTableLayout(table, dkCoordinate, Lang::English);
  const char separator = Separators()[static_cast<std::size_t>(std::max(0, KnownSepBox->currentIndex()))].character;
  // Read as the window's Import reads a coordinate file, and refused as it refuses one.
  const CoordinateImport import =
      ImportCoordinateFile(table, LocalPath(path), KnownLayoutBox->currentIndex(), separator);
  if (import.probe < 0) {
    dialogs_.Message(FromUtf8(ProbeErrorText(import.probe, lang_)));
  } else if (import.readResult != 0) {
    dialogs_.Message(FromUtf8(LoadErrorText(import.readResult, lang_)));
  } else if (const auto& failure = import.readError ? import.readError : import.parseError) {
    dialogs_.Error(FromUtf8(failure->Message(lang_)));
  } else {
    survey::ControlList list = survey::ControlPoints(table, UnitAt(KnownUnitBox));
    if (list.unreadable.empty()) return std::move(list.points);
    // Control that cannot be read stops the computation, which would orient on what was left.
    QStringList unreadable;
    for (const Failure& why : list.unreadable) {
      unreadable << FromUtf8(FormatText(TextId::SurveyControlUnreadable, lang_,
                                        {path.toStdString(), std::to_string(why.line),
                                         FormatText(why.id, lang_, std::span<const std::string>(why.args))}));
    }
    dialogs_.Error(unreadable.join(QLatin1Char('\n')));
  }
  return std::nullopt;
}

}  // namespace quorvane
