#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <string>

#include "link/framing.h"
#include "model/texts.h"
#include "platform/download_session.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QDialogButtonBox;

namespace quorvane {

// Transfers > Download from another instrument: the port settings (filled in by an instrument
// family, still changeable), the wait and the silence, the format, and the running counts with
// Stop. The dialog closes by itself once something has arrived and the download has ended.
class DownloadDlg : public QDialog {
  Q_OBJECT

 public:
  // Asked when other programs hold the port: the port and their names; true to go on anyway.
  using AskShared = std::function<bool(const std::string& port, const std::string& holders)>;

  struct Choices {
    QStringList ports;
    QString port;
    int baudRate = 9600;
    Framing framing;
    QString transfersFolder;
    int keepTransfers = kDefaultKeepTransfers;
  };

  DownloadDlg(const Choices& choices, Lang lang, AskShared askShared, QWidget* parent = nullptr);

  // The download as it ended (or never began).
  const DownloadSession& Session() const { return *session_; }
  // "auto" or the id of the format chosen.
  std::string FromId() const;
  // The request the choices make now.
  DownloadRequest Request() const;

  void StartClick();
  void StopClick();

  QComboBox* FamilyBox;
  QComboBox* PortBox;
  QComboBox* BaudBox;
  QComboBox* DataBitsBox;
  QComboBox* ParityBox;
  QComboBox* StopBitsBox;
  QComboBox* FlowBox;
  QSpinBox* WaitBox;
  QSpinBox* IdleBox;
  QComboBox* FromBox;
  QLabel* CountLabel;
  QLabel* StatusLabel;
  QPushButton* StartBtn;
  QPushButton* StopBtn;
  QDialogButtonBox* Buttons;

 public slots:
  void reject() override;

 private:
  void ApplyFamily(int index);
  void ShowCounts();
  // `status` with the bytes set aside at the start, when there were any.
  QString WithSetAside(const std::string& status) const;
  void Finished();
  void SetRunning(bool running);
  QString Tr(TextId id) const;

  Lang lang_;
  Choices choices_;
  AskShared askShared_;
  DownloadSession* session_;
};

}  // namespace quorvane
