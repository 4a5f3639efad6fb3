// Any ASCII text as a link's fragment, read by a reader of either mark: the texts
// it names, written again and read again, come back exactly, and so does the
// link that wrote them; a link read with the other mark reads the same
// numbers in that mark.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "trelvana/hands.h"

using trelvana::hands::kLinkNumbers;
using trelvana::hands::kLinkTexts;
using trelvana::hands::LinkTexts;
using trelvana::hands::ReadLink;
using trelvana::hands::WriteLink;

namespace {

// A number text in the other mark: the two marks change places.
std::string Swapped(std::string text, char a, char b) {
    for (char& c : text) c = c == a ? b : c == b ? a : c;
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char mark = (data[0] & 1) ? ',' : '.';
    const char other = mark == '.' ? ',' : '.';
    const std::string_view fragment(reinterpret_cast<const char*>(data + 1), size - 1);
    // An address's fragment is ASCII: the browser escapes everything else.
    for (const char c : fragment)
        if (static_cast<unsigned char>(c) >= 0x80) return 0;
    const auto read = ReadLink(fragment, mark);
    std::string kept[kLinkTexts];
    LinkTexts texts;
    for (std::size_t i = 0; i < kLinkTexts; ++i) {
        kept[i] = read[i].value_or("");
        if (kept[i].find_first_of("\r\n") != std::string::npos) std::abort();  // the first line only
        texts[i] = kept[i];
    }
    const std::string link = WriteLink(texts, mark);
    const auto again = ReadLink(link, mark);
    const auto elsewhere = ReadLink(link, other);
    for (std::size_t i = 0; i < kLinkTexts; ++i) {
        if (!again[i] || *again[i] != kept[i]) std::abort();
        const std::string expected = kLinkNumbers[i] ? Swapped(kept[i], mark, other) : kept[i];
        if (!elsewhere[i] || *elsewhere[i] != expected) std::abort();
    }
    if (WriteLink(texts, mark) != link) std::abort();
    return 0;
}
