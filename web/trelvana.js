// The calculator's core in the page: the six field texts go to the
// WebAssembly module, its outcome comes back as bytes. Nothing here computes
// or formats a number; the decimal mark's rule is the core's as well.
import { createCore } from './trelvana_wasm.js';

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The records api.cpp writes (web/record.h describes them; the build checks
// this table against it, web/check_record.py).
const Record = Object.freeze({
  kReport: 0x4D,
  kResult: 0x52,
  kUnchanged: 0x55,
  kError: 0x45,
  kUnitWarning: 0x57,
  kKept: 0x4B,
  kNamed: 0x54,
  kNotNamed: 0x4E,
});
const kLengthBytes = 4;
const lengthAt = (heap, at) => heap[at] | (heap[at + 1] << 8) | (heap[at + 2] << 16) | (heap[at + 3] << 24);

// trelvana::hands::Does and HistoryKey, in their order.
const DOES = ['nothing', 'step', 'open', 'move', 'choose', 'close', 'leave'];
const HISTORY = [null, 'undo', 'redo'];
const modifierBits = (alt, ctrl, shift) => (alt ? 1 : 0) | (ctrl ? 2 : 0) | (shift ? 4 : 0);

function bind(core) {
  // The six lengths of the last putInput; reused, as every call would
  // otherwise leave an array behind for the collector.
  const sizes = [0, 0, 0, 0, 0, 0];

  // Writes the fields one after the other into the module's input buffer
  // (strings encoded in place, at most 3 bytes per UTF-16 unit); their
  // lengths in bytes go to `sizes`.
  function putInput(fields) {
    let room = 0;
    for (let i = 0; i < fields.length; i++) {
      const f = fields[i];
      room += typeof f === 'string' ? 3 * f.length : f.length;
    }
    let at = core._trelvana_input(room);
    const heap = core.HEAPU8;  // after the call: a growing memory replaces the view
    for (let i = 0; i < fields.length; i++) {
      const f = fields[i];
      let n = 0;
      if (typeof f !== 'string') {
        heap.set(f, at);
        n = f.length;
      } else {
        // Plain ASCII byte by byte: cheaper than the encoder for a short text.
        let c;
        while (n < f.length && (c = f.charCodeAt(n)) < 0x80) { heap[at + n] = c; n++; }
        if (n < f.length) n = encoder.encodeInto(f, heap.subarray(at, at + 3 * f.length)).written;
      }
      at += n;
      sizes[i] = n;
    }
    for (let i = fields.length; i < sizes.length; i++) sizes[i] = 0;
  }

  // UTF-16 code units into the module's UTF-16 input buffer.
  function putInput16(text) {
    const at = core._trelvana_input16(text.length) >> 1;
    const heap = core.HEAPU16;
    for (let i = 0; i < text.length; i++) heap[at + i] = text.charCodeAt(i);
  }

  // The outcome of one recalculation:
  //   reports  the math library's reports, in order: { caption, text }
  //            (bytes), each the box the core's rule makes of it
  //   kind     'result', 'unchanged' or 'error'
  //   text     the result text, or the error's box's text (bytes)
  //   caption  for an error, its box's caption (bytes)
  //   errorClass  for an error, e.g. "EConvertError"
  //   warnings the three unit selectors' warnings (strings, '' for a unit)
  //   kept     the result field keeps a result of earlier inputs
  // Read straight from the module's memory; each text a copy of its own.
  function readOutcome(size) {
    let at = core._trelvana_output();
    const heap = core.HEAPU8;
    const end = at + size;
    const take = () => {
      const n = lengthAt(heap, at);
      const bytes = heap.slice(at + kLengthBytes, at + kLengthBytes + n);
      at += kLengthBytes + n;
      return bytes;
    };
    const reports = [];
    let kind = 'unchanged', text = null, caption = null, errorClass = '', kept = false;
    const warnings = [];
    while (at < end) {
      const tag = heap[at++];
      if (tag === Record.kReport) reports.push({ caption: take(), text: take() });
      else if (tag === Record.kResult) { kind = 'result'; text = take(); }
      else if (tag === Record.kUnchanged) kind = 'unchanged';
      else if (tag === Record.kError) {
        kind = 'error';
        errorClass = decoder.decode(take());
        caption = take();
        text = take();
      } else if (tag === Record.kUnitWarning) warnings.push(decoder.decode(take()));
      else if (tag === Record.kKept) kept = true;
      else throw new Error('unknown record ' + String.fromCharCode(tag));
    }
    return { reports, kind, text: text || new Uint8Array(0), caption: caption || new Uint8Array(0), errorClass,
      warnings, kept };
  }

  return {
    // fields: turns, diameter, diameter unit, length, length unit, result
    // unit, each a string (sent as UTF-8, as the desktop sends its
    // fields) or bytes; mark: the decimal mark, one character.
    recalculate(fields, mark) {
      putInput(fields);
      return readOutcome(core._trelvana_recalculate(sizes[0], sizes[1], sizes[2], sizes[3], sizes[4], sizes[5],
                                                    mark.charCodeAt(0)));
    },
    // The result as a screen reader is told it: the label, the number, the
    // unit it is in, and whether it is kept from earlier inputs.
    spokenResult(label, number, unit, kept) {
      putInput([label, number, unit]);
      const n = core._trelvana_spoken_result(sizes[0], sizes[1], sizes[2], kept);
      const at = core._trelvana_output();
      return decoder.decode(core.HEAPU8.subarray(at, at + n));
    },
    // The widest a box's text is laid out, in CSS pixels.
    boxTextMaxWidth() {
      return core._trelvana_box_text_max_width();
    },
    // The marks' colours as CSS: which 0 a text that is no unit, 1 a kept result.
    noteColour(which) {
      return '#' + core._trelvana_note_colour(which).toString(16).padStart(6, '0');
    },
    // The program's path, from which the core takes the boxes' captions.
    program(path) {
      putInput([path]);
      core._trelvana_program(sizes[0]);
    },
    // For the tests: the outcome of an error a table names (its class and
    // message) raised inside the page's boundary.
    raiseNamed(errorClass, message) {
      putInput([errorClass, message]);
      return readOutcome(core._trelvana_raise_named(sizes[0], sizes[1]));
    },
    // The decimal mark for a locale's decimal separator text.
    decimalMarkFor(separator) {
      putInput([separator]);
      return String.fromCharCode(core._trelvana_decimal_mark_for(sizes[0]));
    },

    // The rules of the hands (the core's trelvana/hands.h); positions in
    // UTF-16 code units, as the page's fields count them.

    // What of an inserted text goes into a field: a string (all of it, or
    // its first line), or null when nothing changes at all (not even a
    // selection is replaced). That part does not depend on the field's
    // text, so the core's Insert is asked with an empty field: a field of
    // a million characters is not copied on every keystroke.
    inserted(text) {
      putInput16(text);
      const caret = core._trelvana_insert(0, 0, 0, text.length);
      return caret < 0 ? null : text.slice(0, caret);
    },
    // What a double-click at caret place `position` selects: [start, end].
    runAt(text, position) {
      putInput16(text);
      const start = core._trelvana_run_at(text.length, position);
      return [start, start + core._trelvana_run_length()];
    },
    // quantity: 'length' or 'inductance'. The entry's place in the list
    // the wheel or an arrow moves to, or -1 when the selector stays.
    stepUnit(quantity, shown, steps) {
      putInput([shown]);
      return core._trelvana_step_unit(quantity === 'length' ? 0 : 1, sizes[0], steps);
    },
    // The entry the opened list shows as current, or -1.
    listEntry(quantity, shown) {
      putInput([shown]);
      return core._trelvana_list_entry(quantity === 'length' ? 0 : 1, sizes[0]);
    },
    // What a unit selector does with a key (KeyboardEvent.key `key`, the
    // modifiers held, its list open or not): { does, steps }, does one of
    // 'nothing', 'step', 'open', 'move', 'choose', 'close', 'leave'.
    selectorKey(key, { altKey, ctrlKey, shiftKey }, open) {
      putInput([key]);
      const does = core._trelvana_selector_key(sizes[0], modifierBits(altKey, ctrlKey, shiftKey), open ? 1 : 0);
      return { does: DOES[does], steps: core._trelvana_key_steps() };
    },
    // The entry the open list highlights after `steps` from `from` (-1: none).
    moveHighlight(quantity, from, steps) {
      return core._trelvana_move_highlight(quantity === 'length' ? 0 : 1, from, steps);
    },
    // 'undo', 'redo' or null for a key (a single character) with modifiers.
    historyKey(key, { altKey, ctrlKey, shiftKey }) {
      if (key.length !== 1) return null;
      return HISTORY[core._trelvana_history_key(key.charCodeAt(0), modifierBits(altKey, ctrlKey, shiftKey))];
    },
    // The fragment (without "#") for the six texts, with the writer's mark.
    writeLink(fields, mark) {
      putInput(fields);
      const n = core._trelvana_write_link(sizes[0], sizes[1], sizes[2], sizes[3], sizes[4], sizes[5],
                                          mark.charCodeAt(0));
      const at = core._trelvana_output();
      return decoder.decode(core.HEAPU8.subarray(at, at + n));
    },
    // The six texts a fragment names, for a reader with `mark`: a string
    // each, or null for a key it does not name.
    readLink(fragment, mark) {
      putInput([fragment]);
      const n = core._trelvana_read_link(sizes[0], mark.charCodeAt(0));
      let at = core._trelvana_output();
      const end = at + n, heap = core.HEAPU8, texts = [];
      while (at < end) {
        const tag = heap[at++];
        if (tag === Record.kNotNamed) { texts.push(null); continue; }
        if (tag !== Record.kNamed) throw new Error('unknown record ' + String.fromCharCode(tag));
        const len = lengthAt(heap, at);
        texts.push(decoder.decode(heap.subarray(at + kLengthBytes, at + kLengthBytes + len)));
        at += kLengthBytes + len;
      }
      return texts;
    },
  };
}

// Resolves to the calculator once the module is instantiated. compiled: a
// promise of the core's WebAssembly.Module (the page compiles its own copy
// while it is still being read; node's checks compile the file beside this
// module).
export function load(compiled) {
  return createCore({
    instantiateWasm(imports, receive) {
      compiled.then((module) => WebAssembly.instantiate(module, imports)).then((instance) => receive(instance));
      return {};  // the exports come through receive
    },
  }).then(bind);
}
