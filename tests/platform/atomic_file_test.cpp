#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "file_size_limit.h"

namespace quorvane {
namespace {

std::string ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<cannot read>";
  return file.readAll().toStdString();
}

// Small files go through the write buffer, so their write fails only when the buffer is flushed.
TEST(WriteFileAtomically, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath(QStringLiteral("out.txt")).toStdString();
  ASSERT_EQ(WriteFileAtomically(path, "old content\r\n"), std::nullopt);

  std::optional<Failure> failure;
  {
    ScopedFileSizeLimit limit(8);
    ASSERT_TRUE(limit.Active());
    failure = WriteFileAtomically(path, std::string(100, 'x'));
  }
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->id, TextId::StreamWriteError);
  EXPECT_EQ(ReadBytes(QString::fromStdString(path)), "old content\r\n");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.txt")});
}

}  // namespace
}  // namespace quorvane
