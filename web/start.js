// The page's start, run from its head: the core's module is compiled (on the
// browser's other threads) and instantiated while the rest of the page is
// read, and the design's faces are made from their bytes, so they are loaded
// before the form is first laid out, with no fetch of a data: address to wait
// for.
import { load } from './trelvana.js';

// A binary block of the page (base64), taken out of the document as bytes.
function takeBytes(block) {
  const text = block.textContent;
  block.remove();
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
  const raw = atob(text), bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
  return bytes;
}

// Resolves to the calculator. The module's bytes are a block of their own:
// as a string inside a script the script parser would scan them too.
export const loading = load(WebAssembly.compile(takeBytes(document.getElementById('core-module'))));

for (const block of document.querySelectorAll('script[data-face]')) {
  document.fonts.add(new FontFace(block.dataset.face, takeBytes(block), { weight: block.dataset.weight }));
}
