// The page's start, run from its head: the design's faces are made from
// their bytes, so they are loaded before the form is first laid out, with no
// fetch of a data: address to wait for. The core's bytes stand after the
// form (the form paints first); the end of the body compiles them.
import { takeBytes } from './bytes.js';

for (const block of document.querySelectorAll('script[data-face]')) {
  document.fonts.add(new FontFace(block.dataset.face, takeBytes(block), { weight: block.dataset.weight }));
}
