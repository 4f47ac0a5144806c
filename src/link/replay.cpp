#include "link/replay.h"

namespace quorvane {

ReplayResult ReplayReception(Transfer& transfer, Table& table, std::string_view captured, Lang lang,
                             const CellEncoder& encode) {
  ReplayResult result;
  LinkOutput start = transfer.StartReceive(table, lang, encode);
  result.counter = start.panel1.value_or(StatusText{TextId::LinkRxCount, "0"});
  const LinkOutput fed = transfer.Feed(table, captured);
  if (fed.panel1) result.counter = *fed.panel1;
  transfer.Stop();
  result.lines = transfer.LinesReceived();
  return result;
}

}  // namespace quorvane
