#pragma once

#include <cstdint>

#include "model/texts.h"

namespace quorvane {

// What the table holds; equals the kind chooser's item index + 1.
enum TDataKind : std::uint8_t { dkMeasure = 1, dkCoordinate = 2, dkCode = 3 };

// Kinds outside 1..3 are taken as measurement data.
TDataKind NormalizeKind(int kind);

int ColCountOf(TDataKind kind);

// Chooser item text of the kind.
TextId KindNameId(TDataKind kind);

// Open/save dialog filter of the kind ("description|pattern|...").
TextId KindFilterId(TDataKind kind);

}  // namespace quorvane
