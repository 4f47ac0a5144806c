#include <iostream>
#include <string_view>

namespace {

constexpr std::string_view kUsage = "usage: quorvane-cli --version | --help\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string_view arg = argc > 1 ? argv[1] : "--help";
  if (arg == "--version") {
    std::cout << "quorvane-cli " << QUORVANE_VERSION_TEXT << "\n";
    return 0;
  }
  std::cout << kUsage;
  return arg == "--help" ? 0 : 2;
}
