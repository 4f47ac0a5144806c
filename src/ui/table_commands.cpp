#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>

#include "model/clipboard_text.h"
#include "model/kind_commands.h"
#include "model/table_edit.h"
#include "ui/dialogs.h"
#include "ui/grid_model.h"
#include "ui/grid_view.h"
#include "ui/main_window.h"
#include "ui/window_util.h"

// Kind changes, page moves, row commands, the cell check and the clipboard.

namespace quorvane {

void TForm1::SetKindCommands(TDataKind kind) {
  const KindCommands on = CommandsOf(kind);
  const std::pair<QWidget*, bool> states[] = {
      {InputBtn, on.input},     {OutputBtn, on.output}, {NewBtn, on.newTable}, {OpenBtn, on.open}, {SaveBtn, on.save},
      {ReceiveBtn, on.receive}, {SendBtn, on.send},     {PasteBtn, on.paste},  {CopyBtn, on.copy},
  };
  for (const auto& [widget, enabled] : states) widget->setEnabled(enabled);
  StrGrid->SetEditing(on.editing);
}

void TForm1::ShowCurrentRow() { StrGrid->SetCurrentCell(table_.Col(), table_.Row()); }

void TForm1::ComboBox2Change() {
  const TDataKind kind = NormalizeKind(ComboBox2->currentIndex() + 1);
  if (kind == FDataKind) return;
  if (!deps_.dialogs->Ask(Tr(TextId::ChangeKindCaption), Tr(TextId::ChangeKindQuestion))) {
    const QSignalBlocker quiet(ComboBox2);
    ComboBox2->setCurrentIndex(FDataKind - 1);
    return;
  }
  model_->Rebuild([](Table& t) { ResetTable(t); });
  SetPanel(1, FromUtf8(ZeroTotalText(ZeroTotal::Cleared, Language())));
  FDataKind = kind;
  SetKindCommands(FDataKind);
  ApplyTableLayout(FDataKind);
}

void TForm1::NewBtnClick() {
  FDataKind = NormalizeKind(ComboBox2->currentIndex() + 1);
  ApplyTableLayout(FDataKind);
  PageControl1->setCurrentWidget(TabSheet2);
}

void TForm1::OKBtnClick() {
  PageControl1->setCurrentWidget(TabSheet1);
  SetPanel(0, QString());
}

void TForm1::BitBtn1Click() {
  PageControl1->setCurrentWidget(TabSheet1);
  // The seventh layout item is the drawing entry the output command adds.
  constexpr int kDrawingItem = 6;
  if (ComboBox1->count() > kDrawingItem) {
    const bool wasChosen = ComboBox1->currentIndex() == kDrawingItem;
    ComboBox1->removeItem(kDrawingItem);
    if (wasChosen) ComboBox1->setCurrentIndex(-1);
  }
}

void TForm1::AppendBtnClick() {
  model_->Rebuild([](Table& t) { AppendRow(t); });
  ShowRowTotal(table_.Total());
  ShowCurrentRow();
}

void TForm1::InsertBtnClick() {
  model_->Rebuild([](Table& t) { InsertRow(t); });
  ShowRowTotal(table_.Total());
  ShowCurrentRow();
}

void TForm1::DelBtnClick() {
  if (!deps_.dialogs->Ask(Tr(TextId::DeleteCaption), Tr(TextId::DeleteQuestion))) return;
  bool removed = false;
  model_->Rebuild([&removed](Table& t) { removed = DeleteRow(t); });
  if (removed) ShowRowTotal(table_.Total());
  ShowCurrentRow();
}

void TForm1::SearchBtnClick() {
  const auto text = codePage_.Encode(Edit1->text());
  const auto row = text ? FindRow(table_, *text) : std::nullopt;
  if (!row) {
    deps_.dialogs->Message(Tr(TextId::SearchNotFound));
    return;
  }
  table_.SetRow(*row);
  ShowCurrentRow();
}

void TForm1::ClearBtnClick() {
  if (!deps_.dialogs->Ask(Tr(TextId::ClearCaption), Tr(TextId::ClearQuestion))) return;
  model_->Rebuild([](Table& t) { ResetTable(t); });
  SetPanel(1, FromUtf8(ZeroTotalText(ZeroTotal::Cleared, Language())));
}

void TForm1::StrGridSetEditText(int col, int row, const QString& text, CellEntry entry, QLineEdit* editor) {
  if (col <= 0 || row <= 0) return;
  auto bytes = codePage_.Encode(text);
  std::optional<QString> editorText;
  QString message;
  if (!bytes) {
    // The cell keeps what it held; the editor shows it again.
    editorText = codePage_.Decode(table_.Cell(col, row));
    message = FromUtf8(FormatText(TextId::CannotEncode, Language(), codePage_.Name().toStdString()));
  } else {
    const auto refused = CheckCellText(col, *bytes, entry);
    model_->SetCellBytes(col, row, refused ? std::string() : std::move(*bytes));
    if (!refused) return;
    editorText = QString();
    message = Tr(*refused);
  }
  if (!editor) {
    deps_.dialogs->Message(message);
    return;
  }
  // Called from inside the editor's key handling: the editor is changed, and the message box shown, once
  // that handling is over (a modal box here would close and delete the editor under its own feet).
  QTimer::singleShot(0, this, [this, target = QPointer<QLineEdit>(editor), editorText, message] {
    if (target) {
      const QSignalBlocker quiet(target);
      target->setText(*editorText);
    }
    deps_.dialogs->Message(message);
  });
}

void TForm1::CopyBtnClick() {
  if (const auto text = codePage_.DecodeExactly(CopyLines(table_))) {
    QGuiApplication::clipboard()->setText(*text);
    return;
  }
  // Altered text on the clipboard would paste back as other bytes: the user learns where, and nothing is copied.
  int row = 1;
  while (row < table_.RowCount() - 1 && codePage_.DecodeExactly(CopyLine(table_, row))) ++row;
  deps_.dialogs->Message(FromUtf8(
      FormatText(TextId::CopyCannotDecode, Language(), {std::to_string(row), codePage_.Name().toStdString()})));
}

void TForm1::PasteBtnClick() {
  if (!deps_.dialogs->Ask(Tr(TextId::PasteCaption), Tr(TextId::PasteQuestion))) return;
  if (ComboBox2->currentIndex() + 1 == dkMeasure) {
    deps_.dialogs->Message(Tr(TextId::PasteMeasureRefused));
    return;
  }
  const auto text = codePage_.Encode(QGuiApplication::clipboard()->text());
  if (!text) {
    deps_.dialogs->Message(FromUtf8(FormatText(TextId::CannotEncode, Language(), codePage_.Name().toStdString())));
    return;
  }
  PasteOutcome outcome = PasteOutcome::NoData;
  model_->Rebuild([&](Table& t) { outcome = PasteLines(t, FDataKind, *text); });
  // Panel 0 never keeps an earlier success after a failed paste, and panel 1 follows the rows.
  switch (outcome) {
    case PasteOutcome::NoData:
      SetPanel(0, QString());
      deps_.dialogs->Message(Tr(TextId::PasteNoData));
      break;
    case PasteOutcome::InputError:
      SetPanel(0, QString());
      SetPanel(1, FromUtf8(ZeroTotalText(ZeroTotal::Cleared, Language())));
      deps_.dialogs->Message(Tr(TextId::PasteInputError));
      break;
    case PasteOutcome::Pasted:
      SetPanel(0, Tr(TextId::PasteDone));
      ShowRowTotal(table_.Total());
      break;
  }
}

void TForm1::ExitBtnClick() { close(); }

}  // namespace quorvane
