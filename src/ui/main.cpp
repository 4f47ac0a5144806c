#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <csignal>
#include <exception>
#include <memory>

#include "platform/settings.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/ok_bottom_dlg.h"

namespace {

// --help and --version need no window, so they answer also where there is no display.
bool OnlyAsksAboutTheProgram(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    if (arg == "--help" || arg == "-h" || arg == "--help-all" || arg == "--version" || arg == "-v") return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // At a file size limit (ulimit -f, a quota) a write then fails with EFBIG, which the capture and
  // the savers report, instead of the signal killing the window and the reception with it.
  std::signal(SIGXFSZ, SIG_IGN);
  std::unique_ptr<QCoreApplication> app = OnlyAsksAboutTheProgram(argc, argv)
                                              ? std::make_unique<QCoreApplication>(argc, argv)
                                              : std::make_unique<QApplication>(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("quorvane"));
  QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION_TEXT));
  // No display name: Qt would append it to every window title, and the titles are the program's own.

  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption settingsOption(QStringLiteral("settings"), QStringLiteral("Use FILE as the settings file."),
                                          QStringLiteral("FILE"));
  parser.addOption(settingsOption);
  parser.process(*app);

  // Whatever escapes start-up or the event loop is shown before the program ends.
  try {
    quorvane::QtDialogs dialogs;
    quorvane::FormDeps deps;
    deps.settingsPath = parser.isSet(settingsOption) ? parser.value(settingsOption) : quorvane::DefaultSettingsPath();
    deps.dialogs = &dialogs;

    quorvane::TForm1 form(deps);
    dialogs.SetParent(&form);
    // Qt's own texts (file dialogs, standard buttons) in the program's language, where Qt has them.
    QTranslator qtTexts;
    if (form.Language() == quorvane::Lang::Chinese &&
        qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QApplication::installTranslator(&qtTexts);
    }
    // Created after the main form: it reads the language the form has just loaded.
    quorvane::TOKBottomDlg okBottomDlg(form.Language());
    form.show();
    return QApplication::exec();
  } catch (const std::exception& error) {
    QMessageBox::critical(nullptr, QStringLiteral("Quorvane"), QString::fromLocal8Bit(error.what()));
  } catch (...) {
    QMessageBox::critical(nullptr, QStringLiteral("Quorvane"), QString());
  }
  return 1;
}
