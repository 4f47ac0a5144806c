#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/cli_common.h"
#include "model/table.h"
#include "model/texts.h"

namespace quorvane::cli {

// Whether `name` is a --from value that asks for an instrument format: "auto" or a format's id.
bool IsInstrumentSource(std::string_view name);

// `info` of a file in another instrument's format: its lines, or nullopt when
// the file is one of our own (or cannot be probed), to be told as before.
// A unit the file does not state is said on `err` as well.
std::optional<Stop> InstrumentInfo(const std::string& path, Lang lang, std::ostream& out, std::ostream& err,
                                   const formats::ReadOptions& read = {});

// Reads INPUT with the reader of `instrument.source` ("auto" or empty: the
// format its content shows) into a measurement table, with what `instrument`
// asks for besides. With the source empty, a file in no other format gives
// nullopt and `read` false, to be read as our own.
std::optional<Stop> LoadInstrumentTable(const std::string& path, const InstrumentSource& instrument, Table& table,
                                        Lang lang, bool& read);

// Measurement data as Open reads it, or, for another instrument's file, as
// `instrument.source` says (empty: when its content shows a format we read).
std::optional<Stop> LoadMeasureInput(const std::string& path, const InstrumentSource& instrument, Table& table,
                                     Lang lang);

// The job of measurement data for a computation: another instrument's file
// as its reader gives it, our own text read straight into numbers, a record
// file through its rows. `instrument.job` is not used.
std::optional<Stop> LoadJobInput(const std::string& path, const InstrumentSource& instrument, Lang lang,
                                 survey::Job& job);

}  // namespace quorvane::cli
