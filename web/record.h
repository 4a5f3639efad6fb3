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
// record of the outcome (kResult, kUnchanged or kError; an error the user is
// shown nothing of, EAbort, ends in kUnchanged); then the notes beside the
// inputs: three kUnitWarning, one per unit selector, and kKept when the
// result field keeps its text. After a link is read: six
// records, kNamed or kNotNamed, in the fields' order.
enum class Record : char {
    kReport = 'M',     // caption, text: a math-library report's box
    kResult = 'R',     // text: the result text
    kUnchanged = 'U',  // (no text): the result field keeps its text
    kError = 'E',      // class, caption, text: the error's class and its box's caption and text (the core's shell rule)
    kUnitWarning = 'W',  // text: a selector's warning (trelvana/notes.h), empty for a unit
    kKept = 'K',       // (no text): the result field keeps a result of earlier inputs
    kNamed = 'T',      // text: a text the link names
    kNotNamed = 'N',   // (no text): a text the link does not name
};

inline constexpr int kLengthBytes = 4;

}  // namespace trelvana::web
