#include "model/data_kind.h"

namespace quorvane {

TDataKind NormalizeKind(int kind) {
  if (kind < dkMeasure || kind > dkCode) return dkMeasure;
  return static_cast<TDataKind>(kind);
}

int ColCountOf(TDataKind kind) { return NormalizeKind(kind) == dkCode ? 2 : 6; }

TextId KindNameId(TDataKind kind) {
  switch (NormalizeKind(kind)) {
    case dkCoordinate: return TextId::KindCoordinate;
    case dkCode: return TextId::KindCode;
    default: return TextId::KindMeasure;
  }
}

TextId KindFilterId(TDataKind kind) {
  switch (NormalizeKind(kind)) {
    case dkCoordinate: return TextId::FilterCoordinate;
    case dkCode: return TextId::FilterCode;
    default: return TextId::FilterMeasure;
  }
}

}  // namespace quorvane
