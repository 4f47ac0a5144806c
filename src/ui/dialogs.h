#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "link/framing.h"
#include "model/length_units.h"
#include "model/texts.h"
#include "platform/transfer_recorder.h"

class QDialog;
class QWidget;

namespace quorvane {

// Every modal question and message the window asks or shows goes through
// here, so tests can script the answers and read what was shown.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A plain message with an OK button.
  virtual void Message(const QString& text) = 0;
  // The standard error box for errors a command does not handle itself.
  virtual void Error(const QString& text) = 0;
  // Yes/No without icon; true only for Yes.
  virtual bool Ask(const QString& caption, const QString& text) = 0;
  // `filter` is in the "description|pattern|..." form; nullopt when cancelled.
  virtual std::optional<QString> OpenFileName(const QString& filter) = 0;
  virtual std::optional<QString> SaveFileName(const QString& filter, const QString& defaultSuffix) = 0;
  // The GTS-7 options dialog; nullopt unless confirmed.
  virtual std::optional<std::uint32_t> AskSaveMask(Lang lang) = 0;
  // Data bits, parity and stop bits; nullopt when cancelled.
  virtual std::optional<Framing> AskPortSettings(const Framing& current, Lang lang) = 0;
  // The transfer history; the index of the reception to open, nullopt when closed.
  virtual std::optional<int> ChooseTransfer(const std::vector<RecordedTransfer>& transfers, Lang lang) = 0;
  // The length unit of the file `fileName`, which states none; nullopt when cancelled.
  virtual std::optional<LengthUnit> AskLengthUnit(const QString& fileName, Lang lang) = 0;
  // A dialog of the window's own, shown modal until the user closes it.
  virtual void RunDialog(QDialog& dialog) = 0;
};

// The real dialogs, parented to `parent`.
class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }

  void Message(const QString& text) override;
  void Error(const QString& text) override;
  bool Ask(const QString& caption, const QString& text) override;
  std::optional<QString> OpenFileName(const QString& filter) override;
  std::optional<QString> SaveFileName(const QString& filter, const QString& defaultSuffix) override;
  std::optional<std::uint32_t> AskSaveMask(Lang lang) override;
  std::optional<Framing> AskPortSettings(const Framing& current, Lang lang) override;
  std::optional<int> ChooseTransfer(const std::vector<RecordedTransfer>& transfers, Lang lang) override;
  std::optional<LengthUnit> AskLengthUnit(const QString& fileName, Lang lang) override;
  void RunDialog(QDialog& dialog) override;

 private:
  QWidget* parent_;
};

// "Measure File(*.mea)|*.mea|..." as a Qt name filter list ("...;;...").
QString QtFilterOf(const QString& pipeFilter);

// The extension a save dialog adds for a Qt name filter ("Text(*.gt7)" gives "gt7"); empty for "*.*".
QString SuffixOf(const QString& qtFilter);

}  // namespace quorvane
