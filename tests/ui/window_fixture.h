#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "scripted_dialogs.h"
#include "ui/grid_view.h"
#include "ui/main_window.h"

namespace quorvane {

// A window started on a settings file in a temporary folder, with scripted
// dialogs and a chosen list of serial ports.
class WindowTest : public ::testing::Test {
 protected:
  QString SettingsPath() const { return dir.filePath(QStringLiteral("quorvane.INI")); }
  QString PathOf(const QString& name) const { return dir.filePath(name); }
  // Captures of the window's transfers go here, never into the user's data folder.
  QString TransfersFolder() const { return dir.filePath(QStringLiteral("transfers")); }

  void WriteIni(const std::string& text) { WriteFile(SettingsPath(), text); }
  static void WriteFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  static std::string ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll().toStdString();
  }

  // Open and Save end on the GUI thread after their worker; this runs the event loop until then.
  // The long wait only keeps a hung worker from hanging the suite.
  static void WaitForFileWork(TForm1& w) {
    if (!w.FileWorkRunning()) return;
    QSignalSpy done(&w, &TForm1::FileWorkDone);
    ASSERT_TRUE(done.wait(120000));
    ASSERT_FALSE(w.FileWorkRunning());
  }

  TForm1& Start(QStringList ports = {QStringLiteral("ttyS0"), QStringLiteral("ttyUSB0")}) {
    FormDeps deps;
    deps.settingsPath = SettingsPath();
    deps.dialogs = &dialogs;
    deps.listPorts = [ports] { return ports; };
    deps.transfersFolder = TransfersFolder();
    form = std::make_unique<TForm1>(deps);
    return *form;
  }

  // A window whose next file dialog picks `name`, written with `bytes` first.
  TForm1& StartWithFile(const QString& name, const std::string& bytes) {
    WriteFile(PathOf(name), bytes);
    TForm1& w = Start();
    dialogs.openNames.push_back(PathOf(name));
    return w;
  }

  QTemporaryDir dir;
  ScriptedDialogs dialogs;
  std::unique_ptr<TForm1> form;
};

}  // namespace quorvane
