#include "platform/atomic_file.h"

#include <QSaveFile>
#include <QString>

namespace quorvane {

std::optional<Failure> WriteFileAtomically(const std::string& path, std::string_view bytes) {
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) return Failure{TextId::CannotCreateFile, path};
  const auto size = static_cast<qint64>(bytes.size());
  // commit() misses a write error that shows only when its buffer is flushed, and would rename
  // a cut-short file over the good one: flush first.
  if (file.write(bytes.data(), size) != size || !file.flush() || !file.commit()) {
    return Failure{TextId::StreamWriteError, {}};
  }
  return std::nullopt;
}

}  // namespace quorvane
