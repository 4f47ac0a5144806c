#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "link/transfer.h"

namespace {

// Rows and counters of a reception, to compare deliveries of the same bytes.
std::vector<std::string> Rows(const quorvane::Table& table) {
  std::vector<std::string> rows;
  for (int r = 1; r < table.RowCount(); ++r) {
    std::string row;
    for (int c = 0; c < table.ColCount(); ++c) {
      row += table.Cell(c, r);
      row += '\x1F';
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

// Any bytes from the port. Receiving: the rows do not depend on how the
// bytes are cut into chunks, and the buffer stays bounded. Sending: one
// record per chunk with a CR, never more than the queue holds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte sets the chunk size of the second delivery.
  const std::size_t chunk = data[0] % 17 + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  quorvane::Table whole;
  quorvane::Transfer all;
  all.StartReceive(whole, quorvane::Lang::English);
  all.Feed(whole, bytes);

  quorvane::Table pieces;
  quorvane::Transfer some;
  some.StartReceive(pieces, quorvane::Lang::English);
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    some.Feed(pieces, bytes.substr(at, chunk));
    if (some.State().FLinkBuffer.size() > quorvane::kMaxReceivedLine + chunk + 1) std::abort();
  }
  if (Rows(whole) != Rows(pieces) || all.LinesReceived() != some.LinesReceived()) std::abort();
  if (all.State().FLinkBuffer.size() > quorvane::kMaxReceivedLine + 1) std::abort();

  // The received table goes back out as an upload, requests being the same bytes.
  quorvane::Transfer send;
  send.StartSend(whole, quorvane::dkCoordinate);
  const std::size_t queued = send.State().sendQueue.size();
  std::size_t records = 0;
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    const auto out = send.Feed(whole, bytes.substr(at, chunk));
    if (!out.write.empty()) ++records;
  }
  if (records > queued) std::abort();
  return 0;
}
