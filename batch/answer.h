// trelvana-batch's answer line for an error caught while a line was
// computed: what the window's shell shows (trelvana/shell.h), in one line.
#pragma once

#include <string>
#include <string_view>

#include "trelvana/shell.h"

namespace trelvana::batch {

struct ErrorAnswer {
    std::string_view tag;  // "ERROR", or "UNCHANGED" for an error the window shows nothing of
    std::string className, text;  // ERROR's two fields
};

// A box becomes ERROR with the error's class and the box's text, without
// the line breaks that close the fallback box's text (an answer is one
// line); nothing shown (EAbort) leaves the result as it was: UNCHANGED.
//   EConvertError "'a' is ..." -> {"ERROR", "EConvertError", "'a' is ....."}
//   std::bad_alloc             -> {"ERROR", "std::bad_alloc", "Exception std::bad_alloc in module trelvana-batch at 00000000."}
//   EAbort                     -> {"UNCHANGED"}
inline ErrorAnswer AnswerFor(shell::Presentation shown) {
    if (shown.shown == shell::Shown::kNothing) return {"UNCHANGED", {}, {}};
    while (!shown.text.empty() && shown.text.back() == '\n') shown.text.pop_back();
    return {"ERROR", std::move(shown.className), std::move(shown.text)};
}

}  // namespace trelvana::batch
