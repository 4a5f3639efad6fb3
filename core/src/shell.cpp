#include "trelvana/shell.h"

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>

#include "trelvana/errors.h"

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define TRELVANA_HAS_CXXABI 1
#endif

namespace trelvana::shell {
namespace {

// One UTF-8 sequence at `at`: its length in bytes and its code point, or
// length 1 and -1 for a byte that starts no valid sequence.
std::size_t Decode(std::string_view text, std::size_t at, long& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                                                      : lead >= 0xF0 && lead < 0xF5 ? 4
                                                                                                    : 0;
    if (length == 0 || at + length > text.size()) {
        code = -1;
        return 1;
    }
    code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            code = -1;
            return 1;
        }
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    return length;
}

void Encode(long code, std::string& to) {
    if (code < 0x80) {
        to += static_cast<char>(code);
    } else if (code < 0x800) {
        to += static_cast<char>(0xC0 | code >> 6);
        to += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        to += static_cast<char>(0xE0 | code >> 12);
        to += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        to += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The lower case of the capitals of the alphabets a file name of ours is
// likely to be written in; any other character is its own.
long Lower(long c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;  // Latin-1
    if (c == 0x130) return c;  // the dotted capital I has no one-letter lower case
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
    if (c == 0x178) return 0xFF;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;  // Greek
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;                 // Cyrillic
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    return c;
}

// A class's name from its mangled form, for the plain names a thrown class
// has ("St9bad_alloc", "N8trelvana6EAbortE"): the library's demangler would
// more than double the page's core for this one line of text. Any other
// form is given as it is.
std::string Demangled(std::string_view mangled) {
    std::string out;
    std::string_view rest = mangled;
    const bool nested = !rest.empty() && rest.front() == 'N';
    if (nested) rest.remove_prefix(1);
    if (rest.substr(0, 2) == "St") {
        out = "std";
        rest.remove_prefix(2);
    }
    while (!rest.empty() && rest.front() >= '1' && rest.front() <= '9') {
        std::size_t length = 0, digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
            length = length * 10 + static_cast<std::size_t>(rest[digits++] - '0');
        if (digits + length > rest.size()) return std::string(mangled);
        if (!out.empty()) out += "::";
        out.append(rest.substr(digits, length));
        rest.remove_prefix(digits + length);
    }
    if (nested && rest == "E") rest = {};
    return out.empty() || !rest.empty() ? std::string(mangled) : out;
}

std::string ClassOfCurrent() {
#if TRELVANA_HAS_CXXABI
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (type == nullptr) return "unknown";
    return Demangled(type->name());
#else
    return "unknown";
#endif
}

}  // namespace

Names NamesFromPath(std::string_view path) {
    std::size_t cut = path.find_last_of("/\\");
    if (cut == std::string_view::npos) cut = path.rfind(':');
    const std::string_view file = cut == std::string_view::npos ? path : path.substr(cut + 1);
    Names names{std::string(), std::string(file)};
    const std::string_view stem = file.substr(0, file.find('.'));
    for (std::size_t at = 0; at < stem.size();) {
        long code = 0;
        const std::size_t length = Decode(stem, at, code);
        if (at == 0 || code < 0 || Lower(code) == code) {
            names.title.append(stem.substr(at, length));
        } else {
            Encode(Lower(code), names.title);
        }
        at += length;
    }
    return names;
}

Presentation Present(std::exception_ptr error, const Names& names, Boundary boundary) noexcept {
    try {
        try {
            std::rethrow_exception(error);
        } catch (const EAbort& e) {
            if (boundary == Boundary::kEvent) return {Shown::kNothing, {}, {}, e.ClassName()};
            return {Shown::kErrorBox, names.title, BoxText(e.Message()), e.ClassName()};
        } catch (const Exception& e) {
            return {Shown::kErrorBox, names.title, BoxText(e.Message()), e.ClassName()};
        } catch (...) {
            std::string type = ClassOfCurrent();
            if (boundary == Boundary::kStartup) return {Shown::kErrorBox, names.title, {}, std::move(type)};
            std::string text = "Exception " + type + " in module " + names.fileName + " at 00000000.\n\n";
            return {Shown::kFallbackBox, "Application Error", std::move(text), std::move(type)};
        }
    } catch (...) {
        // No memory even for the texts: the one box that needs none.
        return {Shown::kFallbackBox, {}, {}, {}};
    }
}

Presentation PresentReport(std::string_view report, const Names& names) {
    return {Shown::kReportBox, names.fileName, std::string(report), {}};
}

void RaiseNamed(std::string_view className, const std::string& message) {
    if (className == "Exception") throw Exception(message);
    if (className == "EConvertError") throw EConvertError(message);
    if (className == "EAbort") throw EAbort(message);
    if (className == "EExternal") throw EExternal(message);
    if (className == "EMathError") throw EMathError(message);
    if (className == "EInvalidOp") throw EInvalidOp(message);
    if (className == "EZeroDivide") throw EZeroDivide(message);
    if (className == "EOverflow") throw EOverflow(message);
    if (className == "EUnderflow") throw EUnderflow(message);
    if (className == "std::bad_alloc") throw std::bad_alloc();
    throw std::invalid_argument("no error class " + std::string(className));
}

}  // namespace trelvana::shell
