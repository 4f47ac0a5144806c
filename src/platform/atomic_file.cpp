#include "platform/atomic_file.h"

#include <QSaveFile>
#include <QString>

namespace quorvane {

std::optional<Failure> WriteFileAtomically(const std::string& path,
                                           const std::function<void(ByteSink& sink)>& produce) {
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) return Failure{TextId::CannotCreateFile, path};
  ByteSink sink([&file](std::string_view piece) {
    const auto size = static_cast<qint64>(piece.size());
    return file.write(piece.data(), size) == size;
  });
  produce(sink);
  // commit() misses a write error that shows only when its buffer is flushed, and would rename
  // a cut-short file over the good one: flush first. Without commit the temporary file goes.
  if (!sink.Flush() || !file.flush() || !file.commit()) return Failure{TextId::StreamWriteError, {}};
  return std::nullopt;
}

std::optional<Failure> WriteFileAtomically(const std::string& path, std::string_view bytes) {
  return WriteFileAtomically(path, [bytes](ByteSink& sink) { sink.Put(bytes); });
}

}  // namespace quorvane
