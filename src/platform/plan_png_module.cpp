// The PNG painter as a module of its own, which quorvane-cli loads only
// when it writes a PNG: Qt Gui and the libraries under it (fonts, X11, GL)
// then cost the tool's every other command nothing at start-up.
#include "platform/plan_png_module.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <exception>
#include <memory>
#include <string>

#include "platform/plan_painter.h"

namespace {

// Text needs fonts, and Qt's fonts need a GUI application; no display is used.
std::unique_ptr<QGuiApplication> GuiForImages() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "quorvane-cli";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool QuorvanePlanPng(const quorvane::plan::Drawing* drawing,
                                                                       std::string* png) {
  // Nothing may leave a module's C entry as an exception.
  try {
    const auto gui = GuiForImages();
    *png = quorvane::PlanPngBytes(*drawing);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
