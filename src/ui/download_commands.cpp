#include <QComboBox>
#include <QSignalBlocker>

#include "link/download.h"
#include "platform/downloaded_job.h"
#include "ui/dialogs.h"
#include "ui/download_dlg.h"
#include "ui/grid_model.h"
#include "ui/main_window.h"
#include "ui/transfer_controller.h"
#include "ui/window_util.h"

// Transfers > Download from another instrument: the dialog runs the download; its bytes are read
// by their content into the table.

namespace quorvane {
namespace {

// Enough of the skipped lines to see what they were; the panel counts them all.
QString SkippedText(const std::vector<std::string>& skipped) {
  constexpr std::size_t kShown = 20;
  QString text;
  for (std::size_t i = 0; i < skipped.size() && i < kShown; ++i) {
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += FromUtf8(skipped[i]);
  }
  if (skipped.size() > kShown) text += QStringLiteral("\n\u2026");
  return text;
}

}  // namespace

void TForm1::DownloadClick() {
  if (FileWorkRunning() || transfers_->Busy()) return;
  DownloadDlg::Choices choices = transfers_->DownloadChoices();
  for (int i = 0; i < ComComboBox7->count(); ++i) choices.ports << ComComboBox7->itemText(i);
  choices.port = ComComboBox7->currentText();
  const auto askShared = [this](const std::string& port, const std::string& holders) {
    return deps_.dialogs->Ask(Tr(TextId::PortSharedCaption),
                              FromUtf8(FormatText(TextId::PortSharedQuestion, Language(), {port, holders})));
  };
  DownloadDlg dialog(choices, Language(), askShared, this);
  deps_.dialogs->RunDialog(dialog);
  const DownloadSession& session = dialog.Session();
  const Download& download = session.State();
  if (download.Bytes().empty() || download.Running()) return;

  const TransferRecorder& recorder = session.Recorder();
  // What the port said about the line is told with the result, not instead of it.
  const std::vector<std::string> notes = TransferController::DownloadNotes(session, Language());
  const std::string lost = FormatText(TextId::DownloadDeviceLostKept, Language(),
                                      {std::to_string(download.Bytes().size()), recorder.Where().toStdString()});
  if (download.Ending() == DownloadEnd::DeviceLost) deps_.dialogs->Message(FromUtf8(lost));
  ShowDownloadedBytes(download.Bytes(), dialog.FromId(), recorder.Where());
  // A pulled cable is what the user has to know first, and it stays said.
  std::string panel0 = download.Ending() == DownloadEnd::DeviceLost ? lost : PanelText(0).toStdString();
  for (const std::string& note : notes) panel0 = FormatText(TextId::LinkEndNote, Language(), {panel0, note});
  SetPanel(0, FromUtf8(panel0));
}

void TForm1::ShowDownloadedBytes(const std::string& bytes, const std::string& from, const QString& capture) {
  const std::string size = std::to_string(bytes.size());
  DownloadedJob job = ReadDownloadedJob(bytes, from, Language(), [this](std::string_view s) { return ToCells(s); });
  int lines = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' ? i == 0 || bytes[i - 1] != '\r' : bytes[i] == '\r') ++lines;
  }
  // Parity bits read as data: stripped to read the bytes, or at least the framing named.
  const auto withParity = [&](std::string text) {
    if (const auto note = ParityNote(job, Language()))
      text = FormatText(TextId::LinkEndNote, Language(), {text, *note});
    return FromUtf8(text);
  };
  // Unread bytes leave the table as it was: they are in the capture, whole. The status bar says so,
  // and does not claim a job that the table does not show.
  if (!job.matched || job.error) {
    const QString message = withParity(
        job.matched ? FormatText(TextId::DownloadUnread, Language(), {*job.error, size, capture.toStdString()})
                    : FormatText(TextId::DownloadNoFormat, Language(), {size, capture.toStdString()}));
    SetPanel(0, message);
    deps_.dialogs->Message(message);
    return;
  }
  if (FDataKind != dkMeasure) {
    if (!deps_.dialogs->Ask(Tr(TextId::ChangeKindCaption), Tr(TextId::ChangeKindQuestion))) return;
    const QSignalBlocker quiet(ComboBox2);
    ComboBox2->setCurrentIndex(dkMeasure - 1);
    FDataKind = dkMeasure;
    SetKindCommands(FDataKind);
  }
  SetPanel(0, withParity(FormatText(TextId::DownloadDone, Language(), {size, std::to_string(lines)})));
  model_->Replace(std::move(job.table));
  KeepJob(std::move(job.job));
  std::string hint = job.hint;
  if (!job.skipped.empty())
    hint += "; " + FormatText(TextId::FormatSkipped, Language(), std::to_string(job.skipped.size()));
  SetPanel(2, FromUtf8(hint));
  ShowRowTotal(job.records);
  // What was sound is in the table; what was not is said, not dropped in silence.
  if (!job.skipped.empty()) deps_.dialogs->Message(SkippedText(job.skipped));
}

}  // namespace quorvane
