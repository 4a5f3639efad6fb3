// A small stand-in for the run time's math library: the power and logarithm
// functions the coil model calls, their error reports and substitute values.
//
// A function that cannot compute its case reports it to the math-error hook and
// returns a substitute value with which the computation goes on. The hook in
// place accepts UNDERFLOW and TLOSS without a word and declines the rest; a
// declined report becomes the text "<name>: <KIND> error" (e.g. "log: DOMAIN
// error") and goes to the report sink, synchronously, before the function
// returns. The window shows it in a box, trelvana-batch writes a MATH line.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "trelvana/fp.h"

namespace trelvana::mathlib {

enum class ErrorKind { Domain = 1, Sing, Overflow, Underflow, TLoss, PLoss };

// "DOMAIN", "SING", "OVERFLOW", "UNDERFLOW", "TLOSS", "PLOSS".
std::string_view KindName(ErrorKind kind);

// Receives the text of each declined report.
using ReportSink = std::function<void(const std::string& text)>;

// Installs a sink for the lifetime of the object (per thread; the previous one
// comes back afterwards). Without one, reports go to standard error. The sink
// is referred to, not copied: it must outlive the object, so a temporary (a
// lambda converted on the spot) is refused at compile time.
class ScopedReportSink {
public:
    explicit ScopedReportSink(const ReportSink& sink) noexcept;
    ScopedReportSink(ReportSink&&) = delete;
    ~ScopedReportSink();
    ScopedReportSink(const ScopedReportSink&) = delete;
    ScopedReportSink& operator=(const ScopedReportSink&) = delete;

private:
    const ReportSink* previous_;
};

// The math-error hook: accepts UNDERFLOW and TLOSS, sends any other kind to the
// current sink as "<name>: <KIND> error". May let the sink's exception through.
void ReportError(ErrorKind kind, std::string_view name);

// x raised to y, for the even exponents 2, 4 and 6 that the model uses; a
// negative base gives the power of its magnitude, without error.
// Inside the window (|x| in [2^-256, 2^256) for y = 2, [2^-128, 2^128) for
// y = 4 and 6) the power is formed by squaring in extended precision, each
// product rounded to 64 bits: x*x, (x*x)^2, ((x*x)*x)^2. The result is not
// rounded to double.
// Outside it the power is e^t with t = y*ln|x| in extended precision:
//   t >= 709.78125          report ("pow", OVERFLOW), returns +inf
//   t <= -709.78125         UNDERFLOW, accepted: returns 0 without a report
//   zero or denormal base   returns 0 without a report
// Examples: Power(3, 2) == 9; Power(-2, 6) == 64; Power(1e155, 2) reports
// "pow: OVERFLOW error" and returns +inf.
fp::Real Power(double x, double y);

// Natural logarithm in extended precision.
//   x negative, |x| >= 2^-1026     report ("log", DOMAIN), returns a quiet NaN
//   |x| < 2^-1026 (zero included)  report ("log", SING), returns -inf
// Example: Ln(1) == 0; Ln(-2) reports "log: DOMAIN error" and returns NaN.
fp::Real Ln(double x);

}  // namespace trelvana::mathlib
