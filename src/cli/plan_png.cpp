#include "cli/plan_png.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/plan_png_module.h"

namespace quorvane::cli {
namespace {

// The places the module may be, nearest first.
std::vector<std::filesystem::path> ModuleCandidates() {
  std::error_code error;
  const std::filesystem::path tool = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path folder = tool.parent_path();
  return {folder / kPlanPngModule, folder / QUORVANE_PNG_MODULE_FROM_TOOL / kPlanPngModule};
}

// Loaded once and kept: Qt keeps its own state in the module until the tool ends.
Result<PlanPngFunction> LoadPainter() {
  static const Result<PlanPngFunction> painter = []() -> Result<PlanPngFunction> {
    // Why the last module found could not be used; none found says so.
    std::string why = std::string(kPlanPngModule) + " not found";
    for (const std::filesystem::path& path : ModuleCandidates()) {
      if (!std::filesystem::exists(path)) continue;
      void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!module) {
        why = dlerror();
        continue;
      }
      if (void* symbol = dlsym(module, kPlanPngSymbol)) return reinterpret_cast<PlanPngFunction>(symbol);
      why = path.string() + ": " + kPlanPngSymbol + " missing";
      dlclose(module);
    }
    return Failure{TextId::CliPlotNoPainter, {why}};
  }();
  return painter;
}

}  // namespace

Result<std::string> PlanPng(const plan::Drawing& drawing) {
  const Result<PlanPngFunction> painter = LoadPainter();
  if (!painter) return painter.Error();
  std::string png;
  if (!painter.Value()(&drawing, &png)) return Failure{TextId::CliPlotNoPainter, {"the picture could not be painted"}};
  return png;
}

}  // namespace quorvane::cli
