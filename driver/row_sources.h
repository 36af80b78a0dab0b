#pragma once
// Which source field each row of a save takes its values from.
#include "driver/run_data.h"

namespace driver {

// Fills RowSource for rows 2 to FieldCount: a row whose name cell is as the load laid it
// for its origin field takes that field, so that two fields of one name keep their own
// values; any other row takes the source field of the name it holds (spelled exactly as
// stored first, else in any case); else none.
void ResolveRowSources(RunData& run);

// The number of the source field of a name, found as ResolveRowSources finds a typed one;
// 0 when the source has none.
int16_t SourceFieldOfName(const RunData& run, const std::string& name);

// The source field a row came from, while the load's description of it holds (nullptr
// for a row the user inserted).
const SourceField* OriginOf(const RunData& run, int16_t row);
// Whether a row's Name cell, and its Type, Width and Places cells (its shape), are as the load laid
// them for its origin field: what the user did not change is written as it came.
bool NameAsLoaded(const RunData& run, int16_t row);
bool ShapeAsLoaded(const RunData& run, int16_t row);

}  // namespace driver
