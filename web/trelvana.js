// The calculator's core in the page: the six field texts go to the
// WebAssembly module, its outcome comes back as bytes. Nothing here computes
// or formats a number; the decimal mark's rule is the core's as well.
var Trelvana = (function () {
  'use strict';

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  function bind(core) {
    // Writes the fields one after the other into the module's input buffer
    // (strings encoded in place, at most 3 bytes per UTF-16 unit); returns
    // their lengths in bytes.
    function putInput(fields) {
      let room = 0;
      for (const f of fields) room += typeof f === 'string' ? 3 * f.length : f.length;
      let at = core._trelvana_input(room);
      const heap = core.HEAPU8;
      const sizes = [];
      for (const f of fields) {
        let n = 0;
        if (typeof f !== 'string') {
          heap.set(f, at);
          n = f.length;
        } else {
          // Plain ASCII byte by byte: cheaper than the encoder for a short text.
          while (n < f.length && f.charCodeAt(n) < 0x80) { heap[at + n] = f.charCodeAt(n); n++; }
          if (n < f.length) n = encoder.encodeInto(f, heap.subarray(at, at + 3 * f.length)).written;
        }
        at += n;
        sizes.push(n);
      }
      return sizes;
    }

    // The outcome of one recalculation:
    //   reports  the math library's reports, in order (bytes)
    //   kind     'result', 'unchanged' or 'error'
    //   text     the result text, or the error box's text (bytes)
    //   errorClass  for an error, e.g. "EConvertError"
    function readOutcome(size) {
      const start = core._trelvana_output();
      const out = core.HEAPU8.subarray(start, start + size);
      let at = 0;
      const take = () => {
        const n = out[at] | (out[at + 1] << 8) | (out[at + 2] << 16) | (out[at + 3] << 24);
        const bytes = out.slice(at + 4, at + 4 + n);
        at += 4 + n;
        return bytes;
      };
      const outcome = { reports: [], kind: 'unchanged', text: new Uint8Array(0), errorClass: '' };
      while (at < out.length) {
        const tag = String.fromCharCode(out[at++]);
        if (tag === 'M') outcome.reports.push(take());
        else if (tag === 'R') { outcome.kind = 'result'; outcome.text = take(); }
        else if (tag === 'U') outcome.kind = 'unchanged';
        else if (tag === 'E') {
          outcome.kind = 'error';
          outcome.errorClass = decoder.decode(take());
          outcome.text = take();
        } else throw new Error('unknown record ' + tag);
      }
      return outcome;
    }

    return {
      // fields: turns, diameter, diameter unit, length, length unit, result
      // unit, each a string (sent as UTF-8, as the desktop sends its
      // fields) or bytes; mark: the decimal mark, one character.
      recalculate(fields, mark) {
        const n = putInput(fields);
        return readOutcome(core._trelvana_recalculate(n[0], n[1], n[2], n[3], n[4], n[5], mark.charCodeAt(0)));
      },
      // The decimal mark for a locale's decimal separator text.
      decimalMarkFor(separator) {
        const n = putInput([separator]);
        return String.fromCharCode(core._trelvana_decimal_mark_for(n[0]));
      },
    };
  }

  // Resolves to the calculator once the module is instantiated.
  function load() {
    return TrelvanaCore().then(bind);
  }

  return { load };
})();
if (typeof module === 'object' && module.exports) module.exports = Trelvana;
