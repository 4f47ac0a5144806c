#include "files/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_files.h"

namespace quorvane {
namespace {

using Lines = std::vector<std::string>;

TEST(SplitTextLines, LineBreaksAndByteOrderMark) {
  const struct {
    const char* what;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"empty", "", {}},
      {"no final break", "a\r\nb", {"a", "b"}},
      {"final CR LF adds no line", "a\r\nb\r\n", {"a", "b"}},
      {"lone LF", "a\nb\n", {"a", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
      {"empty lines kept", "\r\n\r\na\r\n", {"", "", "a"}},
      {"CR at the very end", "a\r", {"a"}},
      {"byte order mark skipped",
       "\xEF\xBB\xBF"
       "STA\r\n",
       {"STA"}},
      {"byte order mark only", "\xEF\xBB\xBF", {}},
      {"byte order mark inside kept",
       "a\r\n\xEF\xBB\xBF"
       "b",
       {"a",
        "\xEF\xBB\xBF"
        "b"}},
      {"GBK bytes untouched", "\xB2\xE2\r\n", {"\xB2\xE2"}},
      {"NUL bytes kept", std::string("a\0b", 3), {std::string("a\0b", 3)}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitTextLines(c.bytes), c.lines) << c.what;
}

TEST(JoinCrLf, EveryLineEndsWithCrLf) {
  EXPECT_EQ(JoinCrLf({}), "");
  EXPECT_EQ(JoinCrLf({""}), "\r\n");
  EXPECT_EQ(JoinCrLf({"a", "", "b"}), "a\r\n\r\nb\r\n");
  const Lines lines = {"STA     ,P1,1.5000,NONAME,", "", "HV      ,1.0000,2.0000,,"};
  EXPECT_EQ(SplitTextLines(JoinCrLf(lines)), lines);
}

TEST(ReadTextLines, ReadsAFileOrNamesIt) {
  test_files::TempDir dir;
  auto read = ReadTextLines(dir.Write("a.txt", "one\r\ntwo"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read.Value(), (Lines{"one", "two"}));

  const std::string missing = dir.File("missing.txt");
  auto failed = ReadTextLines(missing);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.Error().id, TextId::CannotOpenFile);
  EXPECT_EQ(failed.Error().Message(Lang::English), "Cannot open file " + missing);

  EXPECT_FALSE(ReadTextLines(dir.Path().string()));
}

}  // namespace
}  // namespace quorvane
