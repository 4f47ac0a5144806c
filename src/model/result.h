#pragma once

#include <string>
#include <utility>
#include <variant>

#include "model/texts.h"

namespace quorvane {

// An error as a value: which message, and the text that fills its "%s".
struct Failure {
  TextId id;
  std::string arg;

  std::string Message(Lang lang) const { return FormatText(id, lang, arg); }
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
