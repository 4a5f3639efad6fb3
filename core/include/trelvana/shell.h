// The shell's rules, without a toolkit: the names the program takes from its
// executable's path, and what the user sees of an error caught at a boundary
// (an event's, or the entry routine's). The window, the page and the batch
// tool each show the Presentation in their own way; none decides it.
//
// The cases, for every front-end: tests/data/errors.tsv and names.tsv.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace trelvana::shell {

// The names taken from the executable's path.
struct Names {
    // The application title: the caption of the error box, the window's name.
    std::string title;
    // The file name as it is spelled, extension included: the caption of the
    // math library's box and the module named in the fallback box.
    std::string fileName;
};

// The file name is the part after the last '/' or '\' (after the last ':'
// when there is neither; the whole path when there is none of them). The
// title is the file name cut at its first full stop, every character after
// the first in lower case (ASCII, Latin-1, Latin Extended-A, Greek and
// Cyrillic capitals; other characters and bytes that are no UTF-8 stay as
// they are); the first character keeps its case. The path is UTF-8.
//   "/usr/bin/Trelvana"         -> {"Trelvana", "Trelvana"}
//   "C:\\Programs\\CALC.EXE"    -> {"Calc", "CALC.EXE"}
//   "/x/calc.old.exe"           -> {"calc", "calc.old.exe"}
//   "A:TRELVANA.EXE"            -> {"Trelvana", "TRELVANA.EXE"}
//   "/x/.hidden"                -> {"", ".hidden"}
//   "/x/\u010CAROBNJAK"         -> {"\u010Carobnjak", "\u010CAROBNJAK"}
//   ""                          -> {"", ""}
Names NamesFromPath(std::string_view path);

// Where the error was caught.
enum class Boundary {
    // An event's handler (ReportException): EAbort is dropped, an Exception
    // goes to the error box, anything else to the fallback box.
    kEvent,
    // The entry routine, while the program starts: every Exception goes to
    // the error box (EAbort included), anything else to the error box with
    // an empty text.
    kStartup,
};

enum class Shown {
    kNothing,      // not a word
    kErrorBox,     // stop icon, OK, owned by the application
    kFallbackBox,  // stop icon, OK, no owner
    kReportBox,    // the math library's: stop icon, OK, no owner
};

// What the user sees of one caught error.
struct Presentation {
    Shown shown = Shown::kNothing;
    std::string caption;  // empty with kNothing
    std::string text;     // empty with kNothing
    // The error's class, as the batch tool and the page's records name it:
    // "EConvertError", or a C++ type's name ("std::bad_alloc").
    std::string className;
};

// The error box's text is BoxText of the message (errors.h: a full stop
// appended when the last byte is above 46); its caption is names.title. The
// fallback box's caption is "Application Error" and its text
// "Exception <class> in module <names.fileName> at 00000000.\n\n" (a thrown
// object carries no fault address). With names {"Trelvana", "Trelvana"}:
//   EConvertError("'a' is not a valid floating point value"), kEvent
//       -> kErrorBox, "Trelvana", "'a' is not a valid floating point value."
//   EOverflow("Floating point overflow"), kEvent
//       -> kErrorBox, "Trelvana", "Floating point overflow."
//   Exception("f(x)"), kEvent            -> kErrorBox, "Trelvana", "f(x)"
//   EAbort("Operation aborted"), kEvent  -> kNothing
//   EAbort("Operation aborted"), kStartup -> kErrorBox, "Trelvana", "Operation aborted."
//   std::bad_alloc(), kEvent
//       -> kFallbackBox, "Application Error",
//          "Exception std::bad_alloc in module Trelvana at 00000000.\n\n"
//   std::bad_alloc(), kStartup           -> kErrorBox, "Trelvana", ""
// Never throws.
Presentation Present(std::exception_ptr error, const Names& names, Boundary boundary = Boundary::kEvent) noexcept;

// How wide a box's text may be laid out before it wraps, in pixels: half the
// screen's width, and at most 500, the desktop's message box's own limit.
// The page, whose boxes show in a viewport of the design's width, keeps only
// the limit.
//   BoxTextWidth(1920) == 500   BoxTextWidth(640) == 320
inline constexpr int kBoxTextMaxWidth = 500;
constexpr int BoxTextWidth(int screenWidth) { return screenWidth / 2 < kBoxTextMaxWidth ? screenWidth / 2 : kBoxTextMaxWidth; }

// The math library's box for one of its reports: caption names.fileName,
// the text as reported (no full stop added), stop icon, no owner.
//   "log: DOMAIN error", {"Calc", "CALC.EXE"} -> kReportBox, "CALC.EXE", "log: DOMAIN error"
Presentation PresentReport(std::string_view report, const Names& names);

// Raises the error a table of cases names: one of errors.h's classes by its
// ClassName() with `message`, or "std::bad_alloc" (no message); anything
// else raises std::invalid_argument. For the front-ends' tests, which play
// tests/data/errors.tsv through their real boundaries.
[[noreturn]] void RaiseNamed(std::string_view className, const std::string& message);

}  // namespace trelvana::shell
