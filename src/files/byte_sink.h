#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace quorvane {

// Where a writer puts its bytes: one buffer that is either kept whole or,
// when a `write` is given, handed on in pieces, so a large file is never
// held in memory at once.
class ByteSink {
 public:
  using Write = std::function<bool(std::string_view piece)>;
  static constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

  ByteSink() = default;
  explicit ByteSink(Write write) : write_(std::move(write)) {}

  std::string& Buffer() { return buffer_; }

  // Writers call this between lines: hands the buffer on once it holds a piece.
  void Spill() {
    if (write_ && buffer_.size() >= kPieceBytes) Flush();
  }

  // Hands on `bytes` after what the buffer holds, without copying them when
  // pieces go to a `write`.
  void Put(std::string_view bytes) {
    if (!write_) {
      buffer_ += bytes;
      return;
    }
    Flush();
    if (ok_ && !bytes.empty()) ok_ = write_(bytes);
  }

  // Hands on what is left; false once any write has failed (later pieces
  // are then dropped, as the output is lost anyway).
  bool Flush() {
    if (write_ && !buffer_.empty()) {
      if (ok_) ok_ = write_(buffer_);
      buffer_.clear();
    }
    return ok_;
  }

 private:
  Write write_;
  std::string buffer_;
  bool ok_ = true;
};

}  // namespace quorvane
