#pragma once

#include <QAccessible>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <string>

class QLineEdit;

namespace quorvane {

class GridModel;

// StrGrid: a standard table view whose cell editor reports every change of
// its text, so each keystroke is checked; Enter commits and moves on to the
// next cell, Escape leaves the editor and gives the cell its text back. An
// editor closed without a change commits nothing: the cell keeps its bytes.
class GridView : public QTableView {
  Q_OBJECT

 public:
  // col and row are the table's (row 1 is the first data row). `final` is
  // set for the text committed when the editor closes.
  using EditTextHandler = std::function<void(int col, int row, const QString& text, bool final, QLineEdit* editor)>;

  GridView(GridModel& model, QWidget* parent = nullptr);

  void SetEditTextHandler(EditTextHandler handler) { onEditText_ = std::move(handler); }
  // Editing of the data cells on or off (row 0 and column 0 are never edited).
  void SetEditing(bool on);
  bool Editing() const;

  // Makes a table cell current and visible.
  void SetCurrentCell(int col, int row);

 protected:
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  friend class CellDelegate;
  void EditText(const QModelIndex& index, const QString& text, bool final, QLineEdit* editor);
  void TellAssistiveTechnology(const QModelIndex& index, QAccessible::Event event);

  GridModel& model_;
  EditTextHandler onEditText_;
  // Set while the handler runs for the editor's own text: the cell changes
  // under the editor, which must not be rewritten from inside its key handling.
  bool liveEdit_ = false;
  QPersistentModelIndex editing_;
  std::string before_;
  // Whether the user changed the open editor's text.
  bool edited_ = false;
};

class CellDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit CellDelegate(GridView& view) : QStyledItemDelegate(&view), view_(view) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 private:
  GridView& view_;
};

}  // namespace quorvane
