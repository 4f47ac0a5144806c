#include "link/transfer.h"

#include <algorithm>

#include "link/send_records.h"
#include "model/text_formats.h"

namespace quorvane {
namespace {

// The instrument's tags and the row tags they become, blank-filled to 8.
std::optional<std::string_view> MappedTag(std::string_view tag) {
  if (tag == "DI") return "SD      ";
  if (tag == "EST") return "STA     ";
  if (tag == "RE") return "SS      ";
  if (tag == "ENZ") return "NEZ     ";
  return std::nullopt;
}

// Whole seconds to angle text; a field that is no whole number keeps its
// text, so the row is still written whole and the reception goes on.
std::string AngleCell(std::string_view field) {
  auto angle = ConvertAngleText(field);
  return angle ? angle.Value() : std::string(field);
}

void MarkRow(LinkOutput& out, int row) {
  if (out.lastRow < out.firstRow) {
    out.firstRow = out.lastRow = row;
  } else {
    out.firstRow = std::min(out.firstRow, row);
    out.lastRow = std::max(out.lastRow, row);
  }
}

}  // namespace

std::string StatusText::Text(Lang lang) const {
  std::string text = FormatText(id, lang, arg);
  if (bytesWithoutLine > 0) {
    text = FormatText(TextId::LinkEndNote, lang,
                      {text, FormatText(TextId::LinkNoCompleteLine, lang, std::to_string(bytesWithoutLine))});
  }
  if (droppedLines > 0) text = FormatText(TextId::LinkEndNote, lang, {text, DroppedLinesText(droppedLines, lang)});
  if (lastLineBytes > 0) {
    text = FormatText(TextId::LinkEndNote, lang,
                      {text, FormatText(TextId::LinkLastLineDropped, lang, std::to_string(lastLineBytes))});
  }
  return text;
}

std::string DroppedLinesText(std::size_t count, Lang lang) {
  const std::string limit = std::to_string(kMaxReceivedLine);
  if (count == 1) return FormatText(TextId::LinkDroppedOne, lang, limit);
  return FormatText(TextId::LinkDroppedMany, lang, {std::to_string(count), limit});
}

LinkOutput Transfer::StartReceive(Table& table, Lang lang, const CellEncoder& encode) {
  LinkOutput out;
  state_.FLinkBuffer.clear();
  state_.droppingLine = false;
  ApplyTableLayout(table, dkMeasure, lang, encode);
  out.tableReset = true;
  state_.FTransferRow = 1;
  state_.sentAll = false;
  state_.bytesReceived = 0;
  state_.droppedLines = 0;
  state_.lastLineBytes = 0;
  out.restartTimerMs = kStartTimeoutMs;
  state_.FLinkMode = state_.startedAs = kLinkReceiving;
  out.panel0 = StatusText{TextId::LinkReceiving, {}};
  out.panel1 = StatusText{TextId::LinkRxCount, "0"};
  return out;
}

LinkOutput Transfer::StartSend(Table& table, TDataKind kind) {
  LinkOutput out;
  state_.FLinkBuffer.clear();
  state_.FTransferRow = 0;
  state_.sendKind = kind;
  state_.sentAll = false;
  state_.bytesReceived = 0;
  state_.droppedLines = 0;
  out.restartTimerMs = kStartTimeoutMs;
  state_.sendQueue = BuildSendQueue(table, kind);
  // Cleaning may have rewritten any coordinate cell.
  if (kind == dkCoordinate && table.RowCount() > 1) {
    out.firstRow = 1;
    out.lastRow = table.RowCount() - 1;
  }
  state_.FLinkMode = state_.startedAs = kLinkSending;
  out.panel0 = StatusText{TextId::LinkSendStarted, {}};
  out.panel1 = StatusText{TextId::LinkTxStart, {}};
  return out;
}

LinkOutput Transfer::Feed(Table& table, std::string_view bytes) {
  LinkOutput out;
  state_.FLinkBuffer.append(bytes);
  switch (state_.FLinkMode) {
    case kLinkIdle: state_.FLinkBuffer.clear(); break;
    case kLinkReceiving:
      state_.bytesReceived += bytes.size();
      ParseReceivedLines(table, out);
      break;
    case kLinkSending: SendNextLine(out); break;
    default: break;
  }
  return out;
}

void Transfer::ParseReceivedLines(Table& table, LinkOutput& out) {
  std::string& buffer = state_.FLinkBuffer;
  // Lines are taken by position and the buffer shortened once: a chunk of many lines costs one move.
  std::size_t consumed = 0;
  bool received = false;
  while (true) {
    const std::size_t p = buffer.find("\r\n", consumed);
    if (p == std::string::npos) break;
    if (state_.droppingLine) {
      state_.droppingLine = false;
      consumed = p + 2;
      continue;
    }
    if (p == consumed) {
      // An empty line carries nothing; stopping here would strand every later line.
      consumed += 2;
      continue;
    }
    if (p - consumed > kMaxReceivedLine) {
      // The same line arriving in pieces would be dropped unfinished; whole, it goes too.
      DropLine(out);
      state_.droppingLine = false;
      consumed = p + 2;
      continue;
    }
    const std::string_view line = TrimBlanks(std::string_view(buffer).substr(consumed, p - consumed));
    consumed = p + 2;
    ParseLine(table, line, out);
    received = true;
  }
  // A CR at the end may be the first half of the CR LF that ends the line.
  std::size_t unfinished = buffer.size() - consumed;
  if (unfinished > 0 && buffer.back() == '\r') --unfinished;
  if (unfinished > kMaxReceivedLine) {
    if (!state_.droppingLine) DropLine(out);
    consumed += unfinished;
  }
  buffer.erase(0, consumed);
  if (received) {
    out.panel1 = StatusText{TextId::LinkRxCount, std::to_string(state_.FTransferRow / 2)};
    out.restartTimerMs = kSilenceTimeoutMs;
  }
}

void Transfer::DropLine(LinkOutput& out) {
  out.panel0 = StatusText{TextId::LinkLineDropped, std::to_string(kMaxReceivedLine)};
  state_.droppingLine = true;
  ++state_.droppedLines;
}

void Transfer::ParseLine(Table& table, std::string_view line, LinkOutput& out) {
  const int r = state_.FTransferRow;
  table.SetRowCount(r + 1);
  SetRowNumber(table, r);
  const std::string_view tagField = line.substr(0, 8);
  const std::string_view tag = TrimBlanks(tagField);
  const auto mapped = MappedTag(tag);
  table.SetCell(1, r, mapped ? *mapped : tagField);
  const bool enz = tag == "ENZ";
  const std::string_view rowTag = TrimBlanks(table.Cell(1, r));
  const bool angles = rowTag == "HV" || rowTag == "HVD";

  std::string_view fields = line.substr(tagField.size());
  bool exhausted = false;
  for (int c = 2; c <= 4; ++c) {
    if (exhausted) {
      table.SetCell(c, r, {});
      continue;
    }
    const std::size_t comma = fields.find(',');
    if (comma != std::string_view::npos) {
      const std::string_view field = fields.substr(0, comma);
      fields.remove_prefix(comma + 1);
      if (angles && (c == 2 || c == 3)) {
        table.SetCell(c, r, AngleCell(field));
      } else if (enz) {
        // The instrument sends E before N; the table holds N first.
        table.SetCell(c == 2 ? 3 : c == 3 ? 2 : 4, r, field);
      } else {
        table.SetCell(c, r, field);
      }
    } else {
      if (angles && c == 3) {
        table.SetCell(c, r, AngleCell(fields));
      } else {
        table.SetCell(c, r, fields);
      }
      exhausted = true;
    }
  }

  MarkRow(out, r);
  ++state_.FTransferRow;
}

void Transfer::SendNextLine(LinkOutput& out) {
  if (state_.FLinkBuffer.find('\r') != std::string::npos) {
    const auto count = static_cast<std::int32_t>(state_.sendQueue.size());
    if (state_.FTransferRow < count) {
      const std::string& line = state_.sendQueue[static_cast<std::size_t>(state_.FTransferRow)];
      ++state_.FTransferRow;
      if (state_.sendKind == dkCoordinate) {
        out.write += FormatCoordinateLine(line);
      } else if (state_.sendKind == dkCode) {
        out.write += FormatCodeLine(line);
      }
      out.panel1 = StatusText{TextId::LinkTxCount, std::to_string(state_.FTransferRow)};
    } else {
      out.panel0 = StatusText{TextId::LinkSentOk, {}};
      state_.FLinkMode = kLinkIdle;
      state_.sentAll = true;
    }
    out.restartTimerMs = kSilenceTimeoutMs;
  }
  // One record per chunk, however many requests it holds.
  state_.FLinkBuffer.clear();
}

LinkOutput Transfer::Ending(TextId id) {
  LinkOutput out;
  const std::string& buffer = state_.FLinkBuffer;
  // An overlong line is told as dropped already.
  if (state_.FLinkMode == kLinkReceiving && !state_.droppingLine &&
      std::any_of(buffer.begin(), buffer.end(), [](char c) { return static_cast<unsigned char>(c) > 0x20; }))
    state_.lastLineBytes = buffer.size();
  state_.FLinkMode = kLinkIdle;
  state_.FLinkBuffer.clear();
  state_.droppingLine = false;
  out.panel0 = StatusText{id, {}};
  if (state_.startedAs == kLinkReceiving) {
    // Said at the end too: the message of the moment is long replaced by then.
    out.panel0->droppedLines = state_.droppedLines;
    if (LinesReceived() == 0) {
      out.panel0->bytesWithoutLine = state_.bytesReceived;
    } else {
      out.panel0->lastLineBytes = state_.lastLineBytes;
    }
  }
  out.closePort = true;
  out.ended = true;
  return out;
}

LinkOutput Transfer::Stop() { return Ending(TextId::LinkStopped); }

LinkOutput Transfer::TimerFired() {
  LinkOutput out = Ending(TextId::LinkComplete);
  out.stopTimer = true;
  return out;
}

LinkOutput Transfer::PortFailed(TextId why) {
  const bool acknowledged = state_.startedAs == kLinkSending && state_.sentAll;
  LinkOutput out = Ending(acknowledged ? TextId::LinkComplete : why);
  out.stopTimer = true;
  return out;
}

}  // namespace quorvane
