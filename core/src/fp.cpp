#include "trelvana/fp.h"

#include <cstdlib>
#include <string>

#include "trelvana/errors.h"

namespace trelvana::fp {

void RaiseInvalidOp() { throw EInvalidOp(std::string(kInvalidOpMessage)); }
void RaiseZeroDivide() { throw EZeroDivide(std::string(kZeroDivideMessage)); }
void RaiseOverflow() { throw EOverflow(std::string(kOverflowMessage)); }

void Raise(Fault fault) {
    switch (fault) {
        case Fault::kInvalidOp:
            RaiseInvalidOp();
        case Fault::kZeroDivide:
            RaiseZeroDivide();
        case Fault::kOverflow:
            RaiseOverflow();
        case Fault::kNone:
            break;
    }
    std::abort();  // no caller raises kNone
}

}  // namespace trelvana::fp
