// Appended to Emscripten's loader of the core (--extern-post-js): the loader
// as an ES module, its factory a named export (a constant: its var the
// bundle would not follow).
export const createCore = TrelvanaCore;
