#include "platform/atomic_file.h"

#include <QSaveFile>
#include <QString>
#include <cerrno>
#include <cstring>

namespace quorvane {

std::optional<Failure> WriteFileAtomically(const std::string& path,
                                           const std::function<std::optional<Failure>(ByteSink& sink)>& produce) {
  QSaveFile file(QString::fromStdString(path));
  // The path and the system's words come with the failure, for a caller that tells more than the message.
  if (!file.open(QIODevice::WriteOnly))
    return Failure{TextId::CannotCreateFile, {path, file.errorString().toStdString()}};
  ByteSink sink([&file](std::string_view piece) {
    const auto size = static_cast<qint64>(piece.size());
    return file.write(piece.data(), size) == size;
  });
  // Without commit the temporary file goes and the earlier file stays.
  if (auto failure = produce(sink)) return failure;
  // commit() misses a write error that shows only when its buffer is flushed, and would rename
  // a cut-short file over the good one: flush first.
  errno = 0;
  if (!sink.Flush() || !file.flush() || !file.commit()) {
    // Qt says "Unknown error" for some refusals of the system (EFBIG); its own words are clearer.
    const std::string why = errno != 0 ? std::strerror(errno) : file.errorString().toStdString();
    return Failure{TextId::StreamWriteError, {path, why}};
  }
  return std::nullopt;
}

std::optional<Failure> WriteFileAtomically(const std::string& path, std::string_view bytes) {
  return WriteFileAtomically(path, [bytes](ByteSink& sink) -> std::optional<Failure> {
    sink.Put(bytes);
    return std::nullopt;
  });
}

}  // namespace quorvane
