#pragma once

#include <string>
#include <string_view>

#include "model/texts.h"

namespace quorvane {

// What Open takes a file for; negative values are failures.
// A device, FIFO or folder is a read error; a file over kMaxFileBytes is too large.
enum ProbeResult : int { pkText = 1, pkBinary = 2, pkCannotOpen = -1, pkEmpty = -2, pkReadError = -3, pkTooLarge = -4 };

// Binary only when the first ten bytes hold a control byte other than white
// space; bytes 0x80..0xFF are text (GBK, UTF-8), so a saved file always
// opens as text again. Empty input gives pkEmpty.
int ProbeBytes(std::string_view firstBytes);
int ProbeFileKind(const std::string& path);

// The messages of a probe result and of a reader result (ReadResult).
std::string_view ProbeErrorText(int code, Lang lang);
std::string_view LoadErrorText(int code, Lang lang);

}  // namespace quorvane
