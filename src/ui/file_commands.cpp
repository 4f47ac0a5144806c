#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <cstdint>
#include <utility>

#include "files/file_probe.h"
#include "files/gts7_writer.h"
#include "files/measure_file.h"
#include "files/measure_text_writer.h"
#include "formats/instrument_file.h"
#include "platform/atomic_file.h"
#include "ui/dialogs.h"
#include "ui/file_jobs.h"
#include "ui/grid_model.h"
#include "ui/grid_view.h"
#include "ui/main_window.h"
#include "ui/window_util.h"

// Open and Save of measurement files. A job of a million records takes a second or two to read or
// write, so that part runs off the GUI thread while the window stays locked.

namespace quorvane {

bool TForm1::FileWorkRunning() const { return fileJobs_->Running(); }

void TForm1::LockCommandsForFileWork(bool locked) {
  // As during a transfer, and the transfer commands too: nothing may change the table meanwhile. The
  // buttons inside the groups keep their own states; enabling the groups brings those back.
  for (QWidget* group : std::initializer_list<QWidget*>{GroupBox3, GroupBox4, GroupBox5, GroupBox6}) {
    group->setEnabled(!locked);
  }
  for (QAction* action : {HistoryAction, PortSettingsAction, DownloadAction, ComputeAction})
    action->setEnabled(!locked);
}

namespace {

struct LoadedJob {
  MeasureJobLoad load;
  Table table;
};

}  // namespace

void TForm1::OpenBtnClick() {
  if (FileWorkRunning()) return;
  const auto path = deps_.dialogs->OpenFileName(Tr(TextId::FilterMeasure));
  if (!path) return;
  // The worker fills a table of its own and encodes the header texts with its own copy of the code
  // page, so it shares nothing with the window.
  auto load = [file = LocalPath(*path), lang = Language(), codePage = codePage_] {
    LoadedJob job;
    job.load = LoadMeasureJob(file, job.table, dkMeasure, lang,
                              [&codePage](std::string_view s) { return CellsOf(codePage, s); });
    return job;
  };
  fileJobs_->Run(Tr(TextId::StatusOpening), std::move(load), [this, shownPath = *path](LoadedJob job) {
    // A failed command leaves panel 0 empty rather than with an earlier success.
    if (job.load.probe < 0) {
      fileJobs_->LeavePanelEmpty();
      deps_.dialogs->Message(FromUtf8(ProbeErrorText(job.load.probe, Language())));
      return;
    }
    if (job.load.textError) {
      fileJobs_->LeavePanelEmpty();
      deps_.dialogs->Error(FromUtf8(job.load.textError->Message(Language())));
      return;
    }
    if (job.load.readResult != 0) {
      deps_.dialogs->Message(FromUtf8(LoadErrorText(job.load.readResult, Language())));
    }
    FDataKind = dkMeasure;
    model_->Replace(std::move(job.table));
    SetPanel(2, shownPath);
    ShowRowTotal(job.load.lines / 2);
  });
}

namespace {

struct LoadedInstrumentJob {
  formats::InstrumentFileLoad load;
  Table table;
  std::string hint;
  std::string skipped;  // the lines the reader left out, one per line; empty when none
};

// Enough of the skipped lines to see what they were; the rest is counted in the hint.
std::string SkippedLines(const formats::InstrumentJob& job, Lang lang) {
  constexpr std::size_t kShown = 20;
  std::string text;
  for (std::size_t i = 0; i < job.skipped.size() && i < kShown; ++i) {
    if (!text.empty()) text += '\n';
    text += formats::LineFailureText(job.skipped[i], lang);
  }
  if (job.skipped.size() > kShown) text += "\n\xE2\x80\xA6";
  return text;
}

}  // namespace

namespace {

// The read of another instrument's file off the GUI thread, its lengths in `unit` when it states none.
auto ReadInstrumentJob(const QString& path, Lang lang, const CodePage& codePage, LengthUnit unit) {
  return [file = LocalPath(path), lang, codePage, unit] {
    LoadedInstrumentJob job;
    job.load = formats::ReadInstrumentFile(file, "auto", lang, {unit});
    if (job.load.error) return job;
    formats::FillMeasureTable(job.table, job.load.job, lang,
                              [&codePage](std::string_view s) { return CellsOf(codePage, s); });
    job.hint = formats::FormatHintText(*job.load.format, job.load.detection, job.load.job, lang);
    if (!job.load.job.skipped.empty()) {
      job.hint += "; " + FormatText(TextId::FormatSkipped, lang, std::to_string(job.load.job.skipped.size()));
      job.skipped = SkippedLines(job.load.job, lang);
    }
    return job;
  };
}

}  // namespace

void TForm1::OpenInstrumentClick() {
  if (FileWorkRunning() || !OpenBtn->isEnabled()) return;
  const auto path = deps_.dialogs->OpenFileName(FromUtf8(formats::InstrumentFilter(Language())));
  if (!path) return;
  auto show = [this](LoadedInstrumentJob job) {
    // A file that cannot be read leaves the table as it was and says why.
    if (job.load.error) {
      deps_.dialogs->Message(FromUtf8(*job.load.error));
      return;
    }
    FDataKind = dkMeasure;
    const int records = static_cast<int>(job.load.job.job.records.size());
    model_->Replace(std::move(job.table));
    KeepJob(std::move(job.load.job.job));
    SetPanel(2, FromUtf8(job.hint));
    ShowRowTotal(records);
    // What was sound is in the table; what was not is said, not dropped in silence.
    if (!job.skipped.empty()) deps_.dialogs->Message(FromUtf8(job.skipped));
  };
  // Read in metres first; a file that turns out to state no length unit is read again in the unit the user
  // names, and cancelling the question leaves the table as it was.
  auto read = ReadInstrumentJob(*path, Language(), codePage_, LengthUnit::Metres);
  fileJobs_->Run(Tr(TextId::StatusOpening), std::move(read), [this, show, shownPath = *path](LoadedInstrumentJob job) {
    if (job.load.error || job.load.job.lengthStated) return show(std::move(job));
    const auto unit = deps_.dialogs->AskLengthUnit(QFileInfo(shownPath).fileName(), Language());
    if (!unit) return;
    if (*unit == LengthUnit::Metres) return show(std::move(job));
    fileJobs_->Continue(ReadInstrumentJob(shownPath, Language(), codePage_, *unit), show);
  });
}

void TForm1::SaveBtnClick() {
  if (FileWorkRunning()) return;
  const QString filter =
      ComboBox2->currentIndex() == 0 ? Tr(TextId::FilterMeasureSave) : Tr(KindFilterId(NormalizeKind(FDataKind)));
  const auto path = deps_.dialogs->SaveFileName(filter, QStringLiteral("txt"));
  if (!path) return;
  if (QFileInfo::exists(*path) && !deps_.dialogs->Ask(Tr(TextId::ReplaceCaption), Tr(TextId::ReplaceQuestion))) return;

  const std::string utf8Path = path->toStdString();
  std::optional<std::uint32_t> mask;
  std::string jobName;
  if (IsGts7Path(utf8Path)) {
    mask = deps_.dialogs->AskSaveMask(Language());
    if (!mask) return;
    jobName = ToCells(JobNameOf(utf8Path));
  }
  // The worker reads the window's table; the lock keeps every command that changes it away until it is done.
  auto write = [&table = std::as_const(table_), file = LocalPath(*path), mask, jobName] {
    // Written as it is made, so a large job is never held a second time as bytes.
    return WriteFileAtomically(file, [&](ByteSink& sink) -> std::optional<Failure> {
      if (mask) {
        WriteGts7(table, *mask, jobName, sink);
      } else {
        WriteMeasureText(table, sink);
      }
      return std::nullopt;
    });
  };
  fileJobs_->Run(Tr(TextId::StatusSaving), std::move(write), [this](std::optional<Failure> failure) {
    if (!failure) return;
    fileJobs_->LeavePanelEmpty();
    deps_.dialogs->Error(FromUtf8(failure->Message(Language())));
  });
}

}  // namespace quorvane
