#pragma once
#include <cstdint>

#include "driver/run_data.h"

namespace editor {

// The field-list editor: returns when the user leaves it with Esc.
void EditFieldList(driver::RunData& run, int16_t& editorMode, int16_t& firstEditRow);

}  // namespace editor
