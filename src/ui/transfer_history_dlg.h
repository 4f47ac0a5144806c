#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "model/texts.h"
#include "platform/transfer_recorder.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace quorvane {

// The recorded transfers, newest first; a reception can be opened to replay it into the table.
class TransferHistoryDlg : public QDialog {
  Q_OBJECT

 public:
  TransferHistoryDlg(const std::vector<RecordedTransfer>& transfers, Lang lang, QWidget* parent = nullptr);

  // The row opened; nullopt until a reception is opened.
  std::optional<int> Chosen() const { return chosen_; }

  QTableWidget* TransferList;
  QLabel* EmptyLabel;
  QPushButton* OpenBtn;
  QPushButton* CloseBtn;

 private:
  void UpdateOpen();
  void OpenRow(int row);

  std::vector<bool> receptions_;
  std::optional<int> chosen_;
};

}  // namespace quorvane
