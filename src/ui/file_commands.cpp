#include <QComboBox>
#include <QFileInfo>

#include "files/file_probe.h"
#include "files/gts7_writer.h"
#include "files/measure_file.h"
#include "files/measure_text_writer.h"
#include "files/text_lines.h"
#include "platform/atomic_file.h"
#include "ui/dialogs.h"
#include "ui/grid_model.h"
#include "ui/main_window.h"
#include "ui/window_util.h"

// Open and Save of measurement files.

namespace quorvane {

void TForm1::OpenBtnClick() {
  const auto path = deps_.dialogs->OpenFileName(Tr(TextId::FilterMeasure));
  if (!path) return;
  const MeasureFileLoad load = LoadMeasureFile(LocalPath(*path));
  if (load.probe < 0) {
    deps_.dialogs->Message(FromUtf8(ProbeErrorText(load.probe, Language())));
    return;
  }
  if (load.textError) {
    deps_.dialogs->Error(FromUtf8(load.textError->Message(Language())));
    return;
  }
  if (load.readResult != 0) deps_.dialogs->Message(FromUtf8(LoadErrorText(load.readResult, Language())));

  FDataKind = dkMeasure;
  model_->Rebuild([&](Table& t) {
    LoadMeasureLines(t, FDataKind, load.lines, Language(), [this](std::string_view s) { return ToCells(s); });
  });
  SetPanel(2, *path);
  ShowRowTotal(static_cast<int>(load.lines.size() / 2));
}

void TForm1::SaveBtnClick() {
  const QString filter =
      ComboBox2->currentIndex() == 0 ? Tr(TextId::FilterMeasureSave) : Tr(KindFilterId(NormalizeKind(FDataKind)));
  const auto path = deps_.dialogs->SaveFileName(filter, QStringLiteral("txt"));
  if (!path) return;
  if (QFileInfo::exists(*path) && !deps_.dialogs->Ask(Tr(TextId::ReplaceCaption), Tr(TextId::ReplaceQuestion))) return;

  std::string bytes;
  const std::string utf8Path = path->toStdString();
  if (IsGts7Path(utf8Path)) {
    const auto mask = deps_.dialogs->AskSaveMask(Language());
    if (!mask) return;
    bytes = Gts7Bytes(table_, *mask, ToCells(JobNameOf(utf8Path)));
  } else {
    bytes = MeasureTextBytes(table_);
  }
  if (auto failure = WriteFileAtomically(LocalPath(*path), bytes)) {
    deps_.dialogs->Error(FromUtf8(failure->Message(Language())));
  }
}

}  // namespace quorvane
