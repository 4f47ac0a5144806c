#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/byte_sink.h"
#include "model/result.h"

namespace quorvane {

// Writes `bytes` to a temporary file beside `path` and renames it over `path`,
// so a failed save never destroys the file that was there. Gives
// CannotCreateFile when the file cannot be created and StreamWriteError when
// writing or committing fails, each with the path and the system's words.
std::optional<Failure> WriteFileAtomically(const std::string& path, std::string_view bytes);
// The same for bytes a writer makes into `sink` piece by piece. When the
// writer gives a failure, nothing is written and that failure is returned.
std::optional<Failure> WriteFileAtomically(const std::string& path,
                                           const std::function<std::optional<Failure>(ByteSink& sink)>& produce);

}  // namespace quorvane
