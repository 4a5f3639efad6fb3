/*
 * Computes powers and natural logarithms and reports arguments or results out of range as text.
 * Power and Ln pass such cases to ReportError, which uses the current thread's sink or else
 * stderr, and then still return an infinity, a NaN or zero. Each ScopedReportSink restores the
 * sink it replaced, so instances must end in reverse order and on the thread that made them, and
 * the sink must outlive its scope.
 */
#include "trelvana/mathlib.h"

#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

#include "trelvana/fp.h"

namespace trelvana::mathlib {
namespace {

// Beyond this magnitude of y*ln|x| the library refuses to form e^t.
constexpr fp::Real kExpLimit = 709.78125;

thread_local const ReportSink* current_sink = nullptr;

}  // namespace

std::string_view KindName(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::Domain:
            return "DOMAIN";
        case ErrorKind::Sing:
            return "SING";
        case ErrorKind::Overflow:
            return "OVERFLOW";
        case ErrorKind::Underflow:
            return "UNDERFLOW";
        case ErrorKind::TLoss:
            return "TLOSS";
        case ErrorKind::PLoss:
            return "PLOSS";
    }
    return "UNKNOWN";
}

ScopedReportSink::ScopedReportSink(const ReportSink& sink) noexcept : previous_(current_sink) { current_sink = &sink; }

ScopedReportSink::~ScopedReportSink() { current_sink = previous_; }

void ReportError(ErrorKind kind, std::string_view name) {
    // These two kinds are silent, so an underflow in Power shows only as a zero result.
    if (kind == ErrorKind::Underflow || kind == ErrorKind::TLoss) return;
    std::string text;
    text.reserve(name.size() + 16);
    text.append(name).append(": ").append(KindName(kind)).append(" error");
    if (current_sink != nullptr && *current_sink) {
        (*current_sink)(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

fp::Real Power(double x, double y) {
    assert(y == 2.0 || y == 4.0 || y == 6.0);
    const double ax = std::fabs(x);
    if (ax < DBL_MIN) return 0.0;  // zero or denormal base
    const fp::Real b = x;
    if (y == 2.0) {
        // Within these bounds, and those below for 4 and 6, results stay between 2^-768 and 2^768,
        // so plain multiplication cannot overflow.
        if (ax >= 0x1p-256 && ax < 0x1p256) return b * b;
    } else if (ax >= 0x1p-128 && ax < 0x1p128) {
        if (y == 4.0) {
            const fp::Real s = b * b;
            return s * s;
        }
        const fp::Real c = b * b * b;
        return c * c;
    }
    // The even exponents make the sign of x irrelevant, so the logarithm can take ax.
    const fp::Real t = fp::Real(y) * fp::Log(ax);
    if (t >= kExpLimit) {
        ReportError(ErrorKind::Overflow, "pow");
        return fp::Infinity(false);
    }
    if (t <= -kExpLimit) {
        ReportError(ErrorKind::Underflow, "pow");
        return 0.0;
    }
    return fp::Exp(t);
}

fp::Real Ln(double x) {
    if (std::isnan(x)) return x;
    // Tested before the sign, so a tiny negative x counts as zero and reports SING, not DOMAIN.
    if (std::fabs(x) < 0x1p-1026) {
        ReportError(ErrorKind::Sing, "log");
        return fp::Infinity(true);
    }
    if (x < 0) {
        ReportError(ErrorKind::Domain, "log");
        return fp::QuietNaN();
    }
    return fp::Log(x);
}

}  // namespace trelvana::mathlib
