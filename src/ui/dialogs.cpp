#include "ui/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QStringList>

#include "ui/length_unit_dlg.h"
#include "ui/ok_bottom_dlg.h"
#include "ui/port_settings_dlg.h"
#include "ui/transfer_history_dlg.h"

namespace quorvane {

QString QtFilterOf(const QString& pipeFilter) {
  const QStringList parts = pipeFilter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    const QString pattern = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
    // Qt reads the patterns from the last parentheses; most descriptions already end with them.
    filters << (description.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')'))
                    ? description
                    : description + QStringLiteral(" (") + pattern + QLatin1Char(')'));
  }
  return filters.join(QStringLiteral(";;"));
}

namespace {

// Message boxes are titled with the program's name, as the platform's own message box would be.
const QString kMessageCaption = QStringLiteral("Quorvane");

// The patterns of one "description(patterns)" filter.
QStringList PatternsOf(const QString& qtFilter) {
  const qsizetype open = qtFilter.lastIndexOf(QLatin1Char('('));
  const qsizetype close = qtFilter.lastIndexOf(QLatin1Char(')'));
  if (open < 0 || close < open) return {};
  return qtFilter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// "*.*" means every file to our users, but on Linux it needs a dot in the name: match all instead.
void MatchEveryFileFor(QFileDialog& dialog, const QString& qtFilter) {
  if (!PatternsOf(qtFilter).contains(QStringLiteral("*.*"))) return;
  if (auto* model = dialog.findChild<QFileSystemModel*>()) model->setNameFilters({QStringLiteral("*")});
}

void PrepareFileDialog(QFileDialog& dialog, const QString& filter) {
  // Qt's own dialog everywhere: the same filters, and the program's language through Qt's translations.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilter(QtFilterOf(filter));
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog](const QString& chosen) { MatchEveryFileFor(dialog, chosen); });
  MatchEveryFileFor(dialog, dialog.selectedNameFilter());
}

}  // namespace

QString SuffixOf(const QString& qtFilter) {
  const QStringList patterns = PatternsOf(qtFilter);
  if (patterns.isEmpty() || !patterns.first().startsWith(QStringLiteral("*."))) return {};
  const QString suffix = patterns.first().mid(2);
  return suffix.contains(QLatin1Char('*')) || suffix.contains(QLatin1Char('?')) ? QString() : suffix;
}

void QtDialogs::Message(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, kMessageCaption, text, QMessageBox::Ok, parent_);
  box.exec();
}

void QtDialogs::Error(const QString& text) {
  QMessageBox box(QMessageBox::Critical, kMessageCaption, text, QMessageBox::Ok, parent_);
  box.exec();
}

bool QtDialogs::Ask(const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No, parent_);
  return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::OpenFileName(const QString& filter) {
  QFileDialog dialog(parent_);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  PrepareFileDialog(dialog, filter);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtDialogs::SaveFileName(const QString& filter, const QString& defaultSuffix) {
  QFileDialog dialog(parent_);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  PrepareFileDialog(dialog, filter);
  // A name typed without an extension takes that of the chosen filter.
  auto suffixFor = [defaultSuffix](const QString& chosen) {
    const QString suffix = SuffixOf(chosen);
    return suffix.isEmpty() ? defaultSuffix : suffix;
  };
  dialog.setDefaultSuffix(suffixFor(dialog.selectedNameFilter()));
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog, suffixFor](const QString& chosen) { dialog.setDefaultSuffix(suffixFor(chosen)); });
  // The Save command asks its own replace question.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

std::optional<std::uint32_t> QtDialogs::AskSaveMask(Lang lang) {
  TOKBottomDlg dialog(lang);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.GetSaveMask();
}

std::optional<Framing> QtDialogs::AskPortSettings(const Framing& current, Lang lang) {
  PortSettingsDlg dialog(current, lang, parent_);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Chosen();
}

std::optional<LengthUnit> QtDialogs::AskLengthUnit(const QString& fileName, Lang lang) {
  LengthUnitDlg dialog(fileName, lang, parent_);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Chosen();
}

std::optional<int> QtDialogs::ChooseTransfer(const std::vector<RecordedTransfer>& transfers, Lang lang) {
  TransferHistoryDlg dialog(transfers, lang, parent_);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Chosen();
}

void QtDialogs::RunDialog(QDialog& dialog) { dialog.exec(); }

}  // namespace quorvane
