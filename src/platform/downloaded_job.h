#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/framing.h"
#include "model/table.h"
#include "model/table_ops.h"
#include "model/texts.h"
#include "survey/observations.h"

namespace quorvane {

// A download's bytes read by their content. This is the one place that knows the format readers'
// interface: the window and the command-line tool both come here.
struct DownloadedJob {
  // A format was found (or named) for the bytes.
  bool matched = false;
  std::string formatId;
  std::string formatName;
  // Why the content shows that format.
  std::string reason;
  // Format, reason and units, as the window's panel 2 shows them.
  std::string hint;
  // Why the format's reader refused the bytes.
  std::optional<std::string> error;
  // The measurement rows, numbered, and their count as two-row records.
  Table table;
  int records = 0;
  // The lines the reader left out, each told with its line number.
  std::vector<std::string> skipped;
  // The job as numbers, for the computations: the rows round its angles.
  survey::Job job;
  // The bytes were 7-bit characters with their parity bit read as an eighth data bit (the port at
  // 8N1, the instrument at 7E1 or 7O1): read with that bit stripped, or, when even that matched
  // nothing readable, only named.
  std::optional<Parity> strippedParity;
  std::optional<Parity> parityHint;
};

// What to tell of a download's parity bits (the framing to choose), if anything.
std::optional<std::string> ParityNote(const DownloadedJob& job, Lang lang);

// `from` is "auto" (the format the content shows) or a format's id.
DownloadedJob ReadDownloadedJob(std::string_view bytes, std::string_view from, Lang lang,
                                const CellEncoder& encode = Utf8Cells);

// Whether `from` names a way to read a download: "auto" or a format's id.
bool IsDownloadSource(std::string_view from);

}  // namespace quorvane
