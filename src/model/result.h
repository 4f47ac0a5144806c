#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "model/texts.h"

namespace quorvane {

// An error as a value: which message, and the texts that fill its "%s"
// in turn. An error about a line of a file also says where it is: the file
// (when known) and the line, named after the message. The core keeps no
// words of its own: the window and the tool turn failures into text.
// The texts a failure's message is filled with: one, or several in turn.
struct FailureArgs : std::vector<std::string> {
  FailureArgs() = default;
  FailureArgs(std::string one) : std::vector<std::string>{std::move(one)} {}               // NOLINT: implicit by design
  FailureArgs(const char* one) : std::vector<std::string>{std::string(one)} {}             // NOLINT
  FailureArgs(std::vector<std::string> all) : std::vector<std::string>(std::move(all)) {}  // NOLINT
  FailureArgs(std::initializer_list<std::string> all) : std::vector<std::string>(all) {}   // NOLINT
};

struct Failure {
  TextId id{};
  FailureArgs args{};
  std::string file{};
  int line = 0;

  const std::string& Arg() const {
    static const std::string kNone;
    return args.empty() ? kNone : args.front();
  }

  std::string Message(Lang lang) const {
    std::string text = FormatText(id, lang, std::span<const std::string>(args));
    if (line > 0) {
      const std::string number = std::to_string(line);
      text += file.empty() ? FormatText(TextId::AtRow, lang, {number})
                           : FormatText(TextId::AtFileLine, lang, {file, number});
    }
    return text;
  }
};

template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}            // NOLINT: implicit by design
  Result(Failure failure) : state_(std::move(failure)) {}  // NOLINT

  bool Ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return Ok(); }
  const T& Value() const { return std::get<T>(state_); }
  T& Value() { return std::get<T>(state_); }
  const Failure& Error() const { return std::get<Failure>(state_); }

 private:
  std::variant<T, Failure> state_;
};

}  // namespace quorvane
