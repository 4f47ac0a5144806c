#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ui/dialogs.h"

namespace quorvane {

// Answers the window's questions from a script and records what it showed.
class ScriptedDialogs : public Dialogs {
 public:
  void Message(const QString& text) override { messages << text; }
  void Error(const QString& text) override { errors << text; }
  bool Ask(const QString& caption, const QString& text) override {
    questions << caption + QStringLiteral(": ") + text;
    return Next(answers, false);
  }
  std::optional<QString> OpenFileName(const QString& filter) override {
    filters << filter;
    return Next(openNames, std::optional<QString>());
  }
  std::optional<QString> SaveFileName(const QString& filter, const QString& defaultSuffix) override {
    filters << filter;
    suffixes << defaultSuffix;
    return Next(saveNames, std::optional<QString>());
  }
  std::optional<std::uint32_t> AskSaveMask(Lang) override {
    ++maskQuestions;
    return Next(masks, std::optional<std::uint32_t>());
  }

  std::optional<Framing> AskPortSettings(const Framing& current, Lang) override {
    framingsShown.push_back(current);
    return Next(framings, std::optional<Framing>());
  }
  std::optional<int> ChooseTransfer(const std::vector<RecordedTransfer>& transfers, Lang) override {
    historyShown.push_back(transfers);
    return Next(transferChoices, std::optional<int>());
  }
  // Unscripted, the unit question is answered as a user pressing Enter: metres, preselected.
  std::optional<LengthUnit> AskLengthUnit(const QString& fileName, Lang) override {
    unitQuestions << fileName;
    return Next(lengthUnits, std::optional<LengthUnit>(LengthUnit::Metres));
  }

  // Each of the window's own dialogs is handed to the next script, which plays the user; without
  // one the dialog is closed at once.
  void RunDialog(QDialog& dialog) override {
    ++dialogsRun;
    if (auto script = Next(dialogScripts, std::function<void(QDialog&)>())) script(dialog);
  }

  std::deque<bool> answers;
  std::deque<std::function<void(QDialog&)>> dialogScripts;
  int dialogsRun = 0;
  std::deque<std::optional<QString>> openNames;
  std::deque<std::optional<QString>> saveNames;
  std::deque<std::optional<std::uint32_t>> masks;
  std::deque<std::optional<Framing>> framings;
  std::deque<std::optional<int>> transferChoices;
  std::deque<std::optional<LengthUnit>> lengthUnits;
  std::vector<Framing> framingsShown;
  std::vector<std::vector<RecordedTransfer>> historyShown;

  QStringList messages, errors, questions, filters, suffixes, unitQuestions;
  int maskQuestions = 0;

 private:
  // An unscripted question is answered as a user cancelling it. (Written without a local copy of
  // the front: g++ 12 warns of an uninitialised std::optional<QString> there.)
  template <class T>
  static T Next(std::deque<T>& queue, T whenEmpty) {
    if (!queue.empty()) {
      whenEmpty = std::move(queue.front());
      queue.pop_front();
    }
    return whenEmpty;
  }
};

}  // namespace quorvane
