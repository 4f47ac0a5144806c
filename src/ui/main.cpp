#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <exception>

#include "platform/settings.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/ok_bottom_dlg.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quorvane"));
  QApplication::setApplicationDisplayName(QStringLiteral("Quorvane"));

  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption settingsOption(QStringLiteral("settings"), QStringLiteral("Use FILE as the settings file."),
                                          QStringLiteral("FILE"));
  parser.addOption(settingsOption);
  parser.process(app);

  // Whatever escapes start-up or the event loop is shown before the program ends.
  try {
    quorvane::QtDialogs dialogs;
    quorvane::FormDeps deps;
    deps.settingsPath = parser.isSet(settingsOption) ? parser.value(settingsOption) : quorvane::DefaultSettingsPath();
    deps.dialogs = &dialogs;

    quorvane::TForm1 form(deps);
    dialogs.SetParent(&form);
    // Created after the main form: it reads the language the form has just loaded.
    quorvane::TOKBottomDlg okBottomDlg(form.Language());
    form.show();
    return QApplication::exec();
  } catch (const std::exception& error) {
    QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), QString::fromLocal8Bit(error.what()));
  } catch (...) {
    QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), QString());
  }
  return 1;
}
