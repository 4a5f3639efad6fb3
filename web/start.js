// The page's start, run from its head: the design's faces are made from
// their bytes, so they are loaded before the form is first laid out, with no
// fetch of a data: address to wait for. The core's bytes stand after the
// form (the form paints first); the end of the body compiles them.

// A binary block of the page (base64), taken out of the document as bytes.
export function takeBytes(block) {
  const text = block.textContent;
  block.remove();
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
  const raw = atob(text), bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
  return bytes;
}

for (const block of document.querySelectorAll('script[data-face]')) {
  document.fonts.add(new FontFace(block.dataset.face, takeBytes(block), { weight: block.dataset.weight }));
}
