// Error objects of the calculator.
//
// Every error is raised where it is detected, as one of these objects, and
// travels to the event boundary of whoever drives the core (the window's
// shell, or trelvana-batch). Nothing in the core catches them.
//
//   Exception
//   ├── EConvertError        a field text that is no number
//   ├── EAbort               dropped silently by the shell
//   └── EExternal
//       └── EMathError
//           ├── EInvalidOp   "Invalid floating point operation"
//           ├── EZeroDivide  "Floating point division by zero"
//           ├── EOverflow    "Floating point overflow"
//           └── EUnderflow   (masked here, never raised by the core)
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace trelvana {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    // The message exactly as raised, without the full stop the error box adds.
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

    // The class name as the user's error reports name it, e.g. "EConvertError".
    virtual const char* ClassName() const noexcept { return "Exception"; }

private:
    std::string message_;
};

#define TRELVANA_ERROR_CLASS(Name, Base)                                  \
    class Name : public Base {                                            \
    public:                                                               \
        using Base::Base;                                                 \
        const char* ClassName() const noexcept override { return #Name; } \
    }

TRELVANA_ERROR_CLASS(EConvertError, Exception);
TRELVANA_ERROR_CLASS(EAbort, Exception);
TRELVANA_ERROR_CLASS(EExternal, Exception);
TRELVANA_ERROR_CLASS(EMathError, EExternal);
TRELVANA_ERROR_CLASS(EInvalidOp, EMathError);
TRELVANA_ERROR_CLASS(EZeroDivide, EMathError);
TRELVANA_ERROR_CLASS(EOverflow, EMathError);
TRELVANA_ERROR_CLASS(EUnderflow, EMathError);

#undef TRELVANA_ERROR_CLASS

// Messages of the trapped floating-point faults.
inline constexpr std::string_view kInvalidOpMessage = "Invalid floating point operation";
inline constexpr std::string_view kZeroDivideMessage = "Floating point division by zero";
inline constexpr std::string_view kOverflowMessage = "Floating point overflow";

// The text the error box shows for a message: a full stop is appended when the
// message is not empty and its last byte, read unsigned, is above 46 ('.').
//   "abc"  -> "abc."      "abc." -> "abc."     "f(x)" -> "f(x)"
//   "x'"   -> "x'"        ""     -> ""         "…é" (UTF-8) -> "…é."
std::string BoxText(std::string_view message);

}  // namespace trelvana
