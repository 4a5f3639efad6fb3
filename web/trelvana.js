// The calculator's core in the page: the six field texts go to the
// WebAssembly module, its outcome comes back as bytes. Nothing here computes
// or formats a number; the decimal mark's rule is the core's as well.
var Trelvana = (function () {
  'use strict';

  const encoder = new TextEncoder();

  // A field is a string (sent as UTF-8, as the desktop sends its fields) or
  // the bytes themselves.
  function bytesOf(field) {
    return typeof field === 'string' ? encoder.encode(field) : field;
  }

  function bind(core) {
    function putInput(parts) {
      let size = 0;
      for (const p of parts) size += p.length;
      let at = core._trelvana_input(size);
      for (const p of parts) {
        core.HEAPU8.set(p, at);
        at += p.length;
      }
    }

    // The outcome of one recalculation:
    //   reports  the math library's reports, in order (bytes)
    //   kind     'result', 'unchanged' or 'error'
    //   text     the result text, or the error box's text (bytes)
    //   errorClass  for an error, e.g. "EConvertError"
    function readOutcome(size) {
      const start = core._trelvana_output();
      const out = core.HEAPU8.slice(start, start + size);
      let at = 0;
      const take = () => {
        const n = out[at] | (out[at + 1] << 8) | (out[at + 2] << 16) | (out[at + 3] << 24);
        const bytes = out.subarray(at + 4, at + 4 + n);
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
          outcome.errorClass = new TextDecoder().decode(take());
          outcome.text = take();
        } else throw new Error('unknown record ' + tag);
      }
      return outcome;
    }

    return {
      // fields: turns, diameter, diameter unit, length, length unit, result
      // unit; mark: the decimal mark, one character.
      recalculate(fields, mark) {
        const parts = fields.map(bytesOf);
        putInput(parts);
        const size = core._trelvana_recalculate(parts[0].length, parts[1].length, parts[2].length,
          parts[3].length, parts[4].length, parts[5].length, mark.charCodeAt(0));
        return readOutcome(size);
      },
      // The decimal mark for a locale's decimal separator text.
      decimalMarkFor(separator) {
        const bytes = bytesOf(separator);
        putInput([bytes]);
        return String.fromCharCode(core._trelvana_decimal_mark_for(bytes.length));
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
