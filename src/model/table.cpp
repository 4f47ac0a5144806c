#include "model/table.h"

#include <algorithm>
#include <cstring>

namespace quorvane {
namespace {

constexpr unsigned kBlockBits = 16;
constexpr std::uint64_t kBlockSize = std::uint64_t{1} << kBlockBits;
// Longer cells get a string of their own, so a block wastes at most this at its end.
constexpr std::uint64_t kBigCell = kBlockSize / 4;

// Descriptor: bit 63 set means bits 0..62 index bigCells_; otherwise the
// arena offset sits above the 23 size bits.
constexpr std::uint64_t kBigFlag = std::uint64_t{1} << 63;
constexpr unsigned kSizeBits = 23;
constexpr std::uint64_t kSizeMask = (std::uint64_t{1} << kSizeBits) - 1;

std::uint64_t SizeOf(std::uint64_t cell) { return cell & kSizeMask; }
std::uint64_t OffsetOf(std::uint64_t cell) { return (cell & ~kBigFlag) >> kSizeBits; }

}  // namespace

Table::Table() : cells_(static_cast<std::size_t>(rowCount_ * colCount_)) {}

Table::Table(const Table& other)
    : colCount_(other.colCount_),
      rowCount_(other.rowCount_),
      row_(other.row_),
      col_(other.col_),
      cells_(other.cells_),
      used_(other.used_),
      garbage_(other.garbage_),
      bigCells_(other.bigCells_),
      freeBig_(other.freeBig_) {
  blocks_.reserve(other.blocks_.size());
  for (const auto& block : other.blocks_) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
    std::memcpy(blocks_.back().get(), block.get(), kBlockSize);
  }
}

Table& Table::operator=(const Table& other) {
  if (this != &other) *this = Table(other);
  return *this;
}

std::string_view Table::View(std::uint64_t cell) const {
  if (cell == 0) return {};
  if (cell & kBigFlag) return bigCells_[cell & ~kBigFlag];
  const std::uint64_t offset = OffsetOf(cell);
  return {blocks_[offset >> kBlockBits].get() + (offset & (kBlockSize - 1)), SizeOf(cell)};
}

void Table::Release(std::uint64_t cell) {
  if (cell == 0) return;
  if (cell & kBigFlag) {
    const std::uint64_t slot = cell & ~kBigFlag;
    std::string().swap(bigCells_[slot]);
    freeBig_.push_back(slot);
  } else {
    garbage_ += SizeOf(cell);
  }
}

std::uint64_t Table::Store(std::string_view text) {
  if (text.empty()) return 0;
  if (text.size() > kBigCell) {
    std::uint64_t slot = bigCells_.size();
    if (freeBig_.empty()) {
      bigCells_.emplace_back(text);
    } else {
      slot = freeBig_.back();
      freeBig_.pop_back();
      bigCells_[slot].assign(text);
    }
    return kBigFlag | slot;
  }
  const std::uint64_t room = kBlockSize - (used_ & (kBlockSize - 1));
  if (used_ == blocks_.size() * kBlockSize || room < text.size()) {
    // The rest of the current block stays unused: cells never straddle blocks.
    if (used_ < blocks_.size() * kBlockSize) {
      garbage_ += room;
      used_ += room;
    }
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
  }
  const std::uint64_t offset = used_;
  std::memcpy(blocks_[offset >> kBlockBits].get() + (offset & (kBlockSize - 1)), text.data(), text.size());
  used_ += text.size();
  return (offset << kSizeBits) | text.size();
}

void Table::CompactIfWasteful() {
  if (garbage_ < kBlockSize || garbage_ * 2 < used_) return;
  std::vector<std::unique_ptr<char[]>> old = std::move(blocks_);
  blocks_.clear();
  used_ = 0;
  garbage_ = 0;
  for (std::uint64_t& cell : cells_) {
    if (cell == 0 || (cell & kBigFlag)) continue;
    const std::uint64_t offset = OffsetOf(cell);
    cell = Store({old[offset >> kBlockBits].get() + (offset & (kBlockSize - 1)), SizeOf(cell)});
  }
}

void Table::SetRowCount(int count) {
  count = std::max(count, 0);
  const std::size_t size = static_cast<std::size_t>(count) * static_cast<std::size_t>(colCount_);
  for (std::size_t i = size; i < cells_.size(); ++i) Release(cells_[i]);
  cells_.resize(size);
  rowCount_ = count;
  CompactIfWasteful();
}

void Table::SetColCount(int count) {
  count = std::max(count, 0);
  if (count != colCount_) {
    std::vector<std::uint64_t> cells(static_cast<std::size_t>(rowCount_) * static_cast<std::size_t>(count));
    for (int r = 0; r < rowCount_; ++r) {
      for (int c = 0; c < colCount_; ++c) {
        if (c < count) {
          cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(count) + static_cast<std::size_t>(c)] =
              cells_[At(c, r)];
        } else {
          Release(cells_[At(c, r)]);
        }
      }
    }
    cells_ = std::move(cells);
    colCount_ = count;
  }
  CompactIfWasteful();
}

std::string_view Table::Cell(int col, int row) const {
  if (row < 0 || row >= rowCount_ || col < 0 || col >= colCount_) return {};
  return View(cells_[At(col, row)]);
}

void Table::SetCell(int col, int row, std::string_view text) {
  if (row < 0 || row >= rowCount_ || col < 0 || col >= colCount_) return;
  std::uint64_t& cell = cells_[At(col, row)];
  if (cell != 0 && !(cell & kBigFlag) && text.size() <= SizeOf(cell) && !text.empty()) {
    // Fits where the old text was; `text` may be a view of this very cell.
    const std::uint64_t offset = OffsetOf(cell);
    std::memmove(blocks_[offset >> kBlockBits].get() + (offset & (kBlockSize - 1)), text.data(), text.size());
    garbage_ += SizeOf(cell) - text.size();
    cell = (offset << kSizeBits) | text.size();
    return;
  }
  // Stored before the old text is released: `text` may be a view of it.
  const std::uint64_t stored = Store(text);
  Release(cell);
  cell = stored;
}

}  // namespace quorvane
