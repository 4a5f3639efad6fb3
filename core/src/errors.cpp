/*
 * Finishes message texts with a full stop.
 */
#include "trelvana/errors.h"

namespace trelvana {

// The unsigned cast puts UTF-8 end bytes above '.', so they get a stop; '!' and ')' do not.
std::string BoxText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

}  // namespace trelvana
