#pragma once

// The reader of the packed data format's payload (the type table, the string pool and the tree of values)
// into typed values or the untyped tree, under DataLoader's readings, which check the frame first.

#include <optional>
#include <string>
#include <vector>

#include "storage/DataLoader.h"
#include "util/Record.h"

namespace player::packed {

// Hands a message of the read to the options' error receiver, when there is one.
void Report(const ReadOptions& options, const std::string& message);

// The type table, or nothing (after the report) when it holds more entries than a tag can name; without
// options that throws Error("unimplemented extended types …"). The count is checked before anything is
// made for it.
std::optional<std::vector<TypeEntry>> ReadTypes(DataReader& reader, const ReadOptions* options);

// After the type table: the string pool, then the root into `out`, a value of `type`; false for a null
// root or a root of another type (reported).
bool ReadInto(DataReader& reader, std::vector<TypeEntry> types, const TypeDesc& type, void* out,
              const ReadOptions& options);

// After the type table: the string pool, then the root as the untyped tree.
DataValue ReadLoose(DataReader& reader, std::vector<TypeEntry> types, const ReadOptions& options);

}  // namespace player::packed
