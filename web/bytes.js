// The page's binary blocks (the design's faces, the core's module), taken
// out of the document as bytes.

// A block's bytes, the block removed: base64, or, with data-order, a
// character per byte (gen_page.py's character_bytes).
export function takeBytes(block) {
  const text = block.textContent, order = block.dataset.order;
  block.remove();
  return order === undefined ? base64Bytes(text) : characterBytes(text, order);
}

// order: the 256 byte values (hex) that take the character codes 1 to 127
// but CR and '<', then 256 up, in that order: with order '0700…', code 1 is
// byte 7 and code 2 byte 0, so '\x01\x02\x01' is [7, 0, 7]; code 14 is the
// 13th byte listed, code 256 the 126th.
export function characterBytes(text, order) {
  const byteOf = new Uint8Array(256 + 131);
  for (let i = 0, code = 1; i < 256; i++, code++) {
    if (code === 0x0D || code === 0x3C) code++;
    if (code === 128) code = 256;
    byteOf[code] = parseInt(order.substr(2 * i, 2), 16);
  }
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = byteOf[text.charCodeAt(i)];
  return bytes;
}

function base64Bytes(text) {
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
  const raw = atob(text), bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
  return bytes;
}
