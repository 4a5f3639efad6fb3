// The Win32 window's control identifiers: a control's place in the design's
// table, after a base clear of the system's own (IDOK, IDCANCEL). The window
// and the tests' probe both find a control by its design name this way.
//   ControlId("Label1") == 100 (the table's first control)
#pragma once

#include <string_view>

#include "trelvana/design_table.h"

namespace trelvana::win32 {

inline constexpr int kFirstControlId = 100;

constexpr int ControlId(std::string_view name) {
    for (std::size_t i = 0; i < design::kControls.size(); ++i)
        if (design::kControls[i].name == name) return kFirstControlId + static_cast<int>(i);
    throw "no such control in the design";
}

}  // namespace trelvana::win32
