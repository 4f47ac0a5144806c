#include "ui/grid_view.h"

#include <QHeaderView>
#include <QLineEdit>

#include "ui/grid_model.h"
#include "ui/grid_view_accessible.h"

namespace quorvane {

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
  auto* editor = new QLineEdit(parent);
  editor->setObjectName(QStringLiteral("StrGridEditor"));
  editor->setFrame(false);
  const QPersistentModelIndex cell(index);
  connect(editor, &QLineEdit::textEdited, editor, [this, cell, editor](const QString& text) {
    if (cell.isValid()) view_.EditText(cell, text, false, editor);
  });
  return editor;
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (view_.liveEdit_) return;
  QStyledItemDelegate::setEditorData(editor, index);
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
  if (auto* line = qobject_cast<QLineEdit*>(editor)) view_.EditText(index, line->text(), true, line);
}

GridView::GridView(GridModel& model, QWidget* parent) : QTableView(parent), model_(model) {
  setModel(&model_);
  setItemDelegate(new CellDelegate(*this));
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(20);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setHighlightSections(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  SetEditing(false);
  InstallGridViewAccessible();
}

void GridView::SetEditing(bool on) {
  model_.SetEditable(on);
  setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed
                     : QAbstractItemView::NoEditTriggers);
}

bool GridView::Editing() const { return model_.Editable(); }

void GridView::SetCurrentCell(int col, int row) {
  const QModelIndex index = model_.index(row - 1, col);
  if (!index.isValid()) return;
  setCurrentIndex(index);
  scrollTo(index);
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  const bool wasEditing = state() == EditingState;
  // Taken first: the key that opens the editor is already typed into the cell when edit() returns.
  std::string before(index.isValid() ? model_.table().Cell(index.column(), index.row() + 1) : std::string_view());
  if (!wasEditing) edited_ = false;
  const bool started = QTableView::edit(index, trigger, event);
  if (started && !wasEditing && state() == EditingState) {
    editing_ = index;
    before_ = std::move(before);
  }
  return started;
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  const QPersistentModelIndex edited = editing_;
  editing_ = QPersistentModelIndex();
  QTableView::closeEditor(editor, hint);
  if (!edited.isValid()) return;
  if (hint == QAbstractItemDelegate::RevertModelCache) {
    model_.SetCellBytes(edited.column(), edited.row() + 1, before_);
  } else if (hint == QAbstractItemDelegate::SubmitModelCache) {
    // Enter: on to the next cell of the row, then to the first editable cell of the next row.
    int col = edited.column() + 1;
    int row = edited.row();
    if (col >= model_.columnCount()) {
      col = 1;
      ++row;
    }
    if (row < model_.rowCount()) setCurrentIndex(model_.index(row, col));
  }
}

// QTableView names the cell in these events by its place among all the model's cells, which the
// grid's accessible interface (its children are the cells on screen) does not use: the events are
// sent here with the cell itself.
void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QAbstractItemView::currentChanged(current, previous);
  if (hasFocus()) TellAssistiveTechnology(current, QAccessible::Focus);
}

void GridView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  QAbstractItemView::selectionChanged(selected, deselected);
  if (!selected.isEmpty()) TellAssistiveTechnology(selected.indexes().value(0), QAccessible::SelectionAdd);
  if (!deselected.isEmpty()) TellAssistiveTechnology(deselected.indexes().value(0), QAccessible::SelectionRemove);
}

void GridView::TellAssistiveTechnology(const QModelIndex& index, QAccessible::Event type) {
  if (!QAccessible::isActive() || !index.isValid()) return;
  auto* table = QAccessible::queryAccessibleInterface(this);
  QAccessibleInterface* cell =
      table && table->tableInterface() ? table->tableInterface()->cellAt(index.row(), index.column()) : nullptr;
  if (!cell) return;
  QAccessibleEvent event(cell, type);
  QAccessible::updateAccessibility(&event);
}

void GridView::EditText(const QModelIndex& index, const QString& text, bool final, QLineEdit* editor) {
  if (!onEditText_) return;
  // The limits check what the user types: a value opened and committed untouched is no typing, and may
  // come from a file with a longer name or more digits than can be typed.
  if (!final) {
    edited_ = true;
  } else if (!edited_) {
    return;
  }
  const bool outer = liveEdit_;
  liveEdit_ = true;
  onEditText_(index.column(), index.row() + 1, text, final, editor);
  liveEdit_ = outer;
}

}  // namespace quorvane
