/*
 * Turns a fault code into the matching C++ exception with its fixed message; control never returns
 * to the caller, because a code without an exception aborts the process.
 */
#include "trelvana/fp.h"

#include <cstdlib>
#include <string>

#include "trelvana/errors.h"

namespace trelvana::fp {

void Raise(Fault fault) {
    switch (fault) {
        case Fault::kInvalidOp:
            throw EInvalidOp(std::string(kInvalidOpMessage));
        case Fault::kZeroDivide:
            throw EZeroDivide(std::string(kZeroDivideMessage));
        case Fault::kOverflow:
            throw EOverflow(std::string(kOverflowMessage));
        case Fault::kNone:
            break;
    }
    std::abort();  // no caller raises kNone
}

}  // namespace trelvana::fp
