#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

int main(int argc, char** argv) {
  // At a file size limit (ulimit -f, a quota) a write then fails with EFBIG, which the capture and
  // the writers report, instead of the signal killing the tool in the middle of a transfer.
  std::signal(SIGXFSZ, SIG_IGN);
  return quorvane::cli::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
