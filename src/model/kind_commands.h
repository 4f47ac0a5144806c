#pragma once

#include "model/data_kind.h"

namespace quorvane {

// Which commands make sense for a kind, and whether its cells can be typed
// into: measurement data comes only from the instrument or files; coordinate
// and code data are typed, pasted, imported, exported and sent.
struct KindCommands {
  bool input;
  bool output;
  bool newTable;
  bool open;
  bool save;
  bool receive;
  bool send;
  bool paste;
  bool copy;
  bool editing;
};

inline KindCommands CommandsOf(TDataKind kind) {
  const bool measure = NormalizeKind(kind) == dkMeasure;
  return {.input = !measure,
          .output = true,
          .newTable = !measure,
          .open = measure,
          .save = measure,
          .receive = measure,
          .send = !measure,
          .paste = !measure,
          .copy = !measure,
          .editing = !measure};
}

}  // namespace quorvane
