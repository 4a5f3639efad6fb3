// The records web/api.cpp writes to its output buffer and web/trelvana.js
// reads: a tag byte, then each of the record's texts as its length
// (kLengthBytes bytes, little-endian) followed by its bytes.
//
// This file is the one description of them: web/check_record.py holds
// trelvana.js's table of them to it, and fails the build when a record is
// left unused by either side.
#pragma once

namespace trelvana::web {

// After a recalculation: the reports first, in the order raised, then one
// last record (kResult, kUnchanged or kError). After a link is read: six
// records, kNamed or kNotNamed, in the fields' order.
enum class Record : char {
    kReport = 'M',     // text: a math-library report
    kResult = 'R',     // text: the result text
    kUnchanged = 'U',  // (no text): the result field keeps its text
    kError = 'E',      // class, text: the error's class and the error box's text, with the box's full stop
    kNamed = 'T',      // text: a text the link names
    kNotNamed = 'N',   // (no text): a text the link does not name
};

inline constexpr int kLengthBytes = 4;

}  // namespace trelvana::web
