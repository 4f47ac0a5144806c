#include "cli/cli_texts.h"

#include <array>
#include <cstddef>

namespace quorvane::cli {
namespace {

struct TextPair {
  CliText id;
  std::string_view english;
  std::string_view chinese;
};

constexpr std::string_view kUsage =
    "usage: quorvane-cli --version | --help\n"
    "       quorvane-cli [--lang en|zh] info FILE\n"
    "       quorvane-cli [--lang en|zh] convert [--from measure] [--to measure|gts7]\n"
    "                    [--keep angle,distance,coordinate] [--force] INPUT OUTPUT\n"
    "\n"
    "info     tells whether FILE opens as a text or a binary measurement file\n"
    "         and what it holds.\n"
    "convert  reads INPUT as Open does (a binary record file or measurement text)\n"
    "         and writes OUTPUT as Save does: a GTS-7 file for --to gts7 or an\n"
    "         OUTPUT ending in \".gt7\", else measurement text. --keep chooses the\n"
    "         observation groups of a GTS-7 file (default: all three). An existing\n"
    "         OUTPUT is replaced only with --force.\n"
    "--lang   the language of the messages (default en).\n";

constexpr std::array kTexts{
    TextPair{CliText::Usage, kUsage, kUsage},
    TextPair{CliText::UnknownCommand, "unknown command '%s' (see --help)", "未知命令 '%s'（参见 --help）"},
    TextPair{CliText::UnknownOption, "unknown option '%s' (see --help)", "未知选项 '%s'（参见 --help）"},
    TextPair{CliText::MissingValue, "option %s needs a value", "选项 %s 需要一个值"},
    TextPair{CliText::InvalidValue, "%s: invalid value '%s'", "%s: 无效的值 '%s'"},
    TextPair{CliText::NotSupported, "%s is not supported yet", "尚不支持 %s"},
    TextPair{CliText::ExpectedOperands, "%s: expected %s", "%s: 需要 %s"},
    TextPair{CliText::OutputExists, "%s exists; use --force to replace it", "%s 已存在；使用 --force 替换它"},
    TextPair{CliText::InfoFile, "file: %s", "文件: %s"},
    TextPair{CliText::InfoKind, "kind: %s", "格式: %s"},
    TextPair{CliText::InfoText, "text", "文本"},
    TextPair{CliText::InfoBinary, "binary", "二进制"},
    TextPair{CliText::InfoRecords, "records: %s", "记录: %s"},
    TextPair{CliText::InfoRecordType, "  type %s %s: %s", "  类型 %s %s: %s"},
    TextPair{CliText::InfoLines, "lines: %s", "行数: %s"},
};

static_assert(kTexts.size() == static_cast<std::size_t>(CliText::Count_), "one pair per text identifier");

constexpr bool InOrder() {
  for (std::size_t i = 0; i < kTexts.size(); ++i) {
    if (static_cast<std::size_t>(kTexts[i].id) != i) return false;
  }
  return true;
}
static_assert(InOrder(), "pairs must follow the order of CliText");

}  // namespace

std::string_view Text(CliText id, Lang lang) {
  const auto& pair = kTexts.at(static_cast<std::size_t>(id));
  return lang == Lang::English ? pair.english : pair.chinese;
}

std::string Format(CliText id, Lang lang, std::initializer_list<std::string_view> args) {
  const std::string_view pattern = Text(id, lang);
  std::string text;
  auto arg = args.begin();
  std::size_t at = 0;
  while (at < pattern.size()) {
    const std::size_t marker = pattern.find("%s", at);
    if (marker == std::string_view::npos || arg == args.end()) {
      text += pattern.substr(at);
      break;
    }
    text += pattern.substr(at, marker - at);
    text += *arg++;
    at = marker + 2;
  }
  return text;
}

}  // namespace quorvane::cli
