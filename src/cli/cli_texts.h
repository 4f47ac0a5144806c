#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "model/texts.h"

namespace quorvane::cli {

// Texts only the command-line tool shows, in both languages.
enum class CliText {
  Usage,
  UnknownCommand,
  UnknownOption,
  MissingValue,
  InvalidValue,
  NotSupported,
  ExpectedOperands,
  OutputExists,
  InfoFile,
  InfoKind,
  InfoText,
  InfoBinary,
  InfoRecords,
  InfoRecordType,
  InfoLines,
  Count_
};

std::string_view Text(CliText id, Lang lang);

// The text with each "%s" replaced by the next argument, in order.
std::string Format(CliText id, Lang lang, std::initializer_list<std::string_view> args);

}  // namespace quorvane::cli
