// The page's behaviour: binds the design's controls to the core, as the
// desktop window binds them. Every change of an input recalculates; the math
// library's reports are shown first, each in its box, then the result is
// written or the error box shown. No number is computed or formatted here.
import { takeBytes } from './bytes.js';
import { load } from './trelvana.js';

const $ = (id) => document.getElementById(id);

// Resolves to the calculator: the core's module compiled (on the browser's
// other threads) while the controls are bound. Its bytes are a block of
// their own, just before this script: as a string inside a script the
// script parser would scan them too.
const loading = load(WebAssembly.compile(takeBytes($('core-module'))));
const decoder = new TextDecoder();

// The six inputs in the core's order, with their keys in the address, and
// the result field: which control is which, as the design binds them.
const bound = (key) => document.querySelector(`[data-binds="${key}"]`);
const INPUTS = document.querySelector('[data-inputs]').dataset.inputs.split(' ').map((key) => [key, bound(key).id]);
const field = (name) => $(name).tagName === 'INPUT' ? $(name) : $(name + '-text');
const result = bound('result');
const live = $('live');

let calc = null;
let pending = false;  // typed before the module was ready

// The browser language's decimal separator; the core's rule makes it the
// mark.
function localeSeparator() {
  try {
    const part = new Intl.NumberFormat(navigator.language).formatToParts(0.5).find((p) => p.type === 'decimal');
    return part ? part.value : '';
  } catch (e) {
    return '';  // no such language: the core's fallback
  }
}
// Asked for when first needed: the first use of Intl takes tens of
// milliseconds, which the start does not wait for unless a link is to be
// read (it is spent at once after; a key pressed before pays it then).
let mark = null;
function currentMark() {
  if (mark === null) mark = calc.decimalMarkFor(localeSeparator());
  return mark;
}
window.addEventListener('languagechange', () => { mark = null; });

// ---- boxes: one at a time, the page inert behind them
const box = $('box');
let boxes = Promise.resolve();
let boxOpen = false;
let waiting = 0;  // presentations queued behind a box
let returnTo = null;  // the control that had the focus when the first box opened
let returnSelection = null;  // its selection then: [start, end, direction]

// A click behind the box (on its backdrop, which is the dialog itself)
// would move the focus from OK to the dialog, and Enter and Space would
// close nothing: the focus stays where it is, as behind a desktop box.
box.addEventListener('mousedown', (e) => { if (e.target === box) e.preventDefault(); });
box.addEventListener('touchstart', (e) => { if (e.target === box) e.preventDefault(); }, { passive: false });

// A long text goes into the box in blocks of a few screenfuls; a block out
// of sight is neither laid out nor painted (content-visibility), so a
// pasted megabyte costs about what a screenful costs. A copy from the box
// gives the original characters, without breaks between the blocks.
const BLOCK = 4096;
const boxText = $('box-text');
let boxWhole = '';
function setBoxText(text) {
  boxWhole = text;
  if (text.length <= BLOCK) { boxText.textContent = text; return; }
  const blocks = document.createDocumentFragment();
  for (let at = 0; at < text.length; at += BLOCK) {
    const block = document.createElement('div');
    block.className = 'block';
    block.dataset.at = at;
    block.textContent = text.slice(at, at + BLOCK);
    blocks.append(block);
  }
  boxText.replaceChildren(blocks);
}
function boxOffset(node, offset) {
  if (node === boxText) return offset < boxText.children.length ? Number(boxText.children[offset].dataset.at) : boxWhole.length;
  const block = (node.nodeType === Node.TEXT_NODE ? node.parentNode : node).closest('.block');
  if (!block || !boxText.contains(block)) return node.compareDocumentPosition(boxText) & Node.DOCUMENT_POSITION_FOLLOWING ? 0 : boxWhole.length;
  return Number(block.dataset.at) + (node.nodeType === Node.TEXT_NODE ? offset : (offset ? block.textContent.length : 0));
}
box.addEventListener('copy', (e) => {
  const selection = getSelection();
  if (boxText.firstElementChild === null || selection.rangeCount === 0) return;
  const range = selection.getRangeAt(0);
  if (!range.intersectsNode(boxText)) return;
  e.preventDefault();
  e.clipboardData.setData('text/plain', boxWhole.slice(boxOffset(range.startContainer, range.startOffset),
                                                       boxOffset(range.endContainer, range.endOffset)));
});

function showBox(caption, text) {
  return new Promise((resolve) => {
    $('box-caption').textContent = caption;
    boxText.style.maxWidth = calc.boxTextMaxWidth() + 'px';
    setBoxText(text);
    box.addEventListener('close', () => resolve(), { once: true });
    box.showModal();
  });
}

// The result field; the unit its text is in goes with it.
let shownUnit = null;  // null: the design's "0", in the unit shown at start
function writeResult(outcome) {
  shownUnit = outcome.resultUnit;
  const text = decoder.decode(outcome.text);
  if (text !== result.value) result.value = text;
}

// ---- the core's notes beside the inputs, without a box: a selector's text
// that is no unit in the warning colour, with the warning as its tooltip and
// description; the result with its unit as the result field's description,
// and a result kept from earlier inputs in the kept colour, with that
// description, which says so, as its tooltip. The polite live region (read once the user pauses)
// says what is new of them, the result as the window's field is read.
const UNITS = INPUTS.filter(([, name]) => $(name).dataset.quantity);
const SELECTORS = UNITS.map(([, name]) => field(name));
const label = result.getAttribute('aria-label');
let spokenBefore = null;
function markNote(el, note, colour) {
  if ((el.title || '') === note) return false;
  el.style.color = note ? colour : '';
  if (note) el.title = note; else el.removeAttribute('title');
  return true;
}
function showNotes(outcome) {
  const said = [];
  SELECTORS.forEach((input, i) => {
    const warning = outcome.warnings[i];
    if (!markNote(input, warning, calc.noteColour(0))) return;
    if (warning) input.setAttribute('aria-description', warning); else input.removeAttribute('aria-description');
    if (warning) said.push(warning);
  });
  const unit = shownUnit ?? field(bound('u').id).defaultValue;
  const described = calc.spokenResult('', result.value, unit, outcome.kept);
  markNote(result, outcome.kept ? described : '', calc.noteColour(1));
  result.setAttribute('aria-description', described);
  const spoken = calc.spokenResult(label, result.value, unit, outcome.kept);
  if (spoken !== spokenBefore) said.push(spoken);
  spokenBefore = spoken;
  if (said.length) live.replaceChildren(...said.map((t) => Object.assign(document.createElement('div'), { textContent: t })));
}

function present(outcome) {
  // While a box is open nothing else is shown or written: a recalculation
  // from the address or a change of language waits behind it.
  if (!boxOpen && outcome.reports.length === 0 && outcome.kind !== 'error') {
    if (outcome.kind === 'result') writeResult(outcome);
    showNotes(outcome);
    performance.clearMarks('trelvana-written');
    performance.mark('trelvana-written');
    return;
  }
  if (!boxOpen) {
    returnTo = document.activeElement;
    returnSelection = returnTo && 'selectionStart' in returnTo && returnTo.selectionStart !== null
      ? [returnTo.selectionStart, returnTo.selectionEnd, returnTo.selectionDirection] : null;
  }
  boxOpen = true;
  waiting++;
  boxes = boxes.then(async () => {
    // Captions and texts are the core's (its shell rule).
    for (const report of outcome.reports) await showBox(decoder.decode(report.caption), decoder.decode(report.text));
    if (outcome.kind === 'result') writeResult(outcome);
    showNotes(outcome);
    if (outcome.kind === 'error') await showBox(decoder.decode(outcome.caption), decoder.decode(outcome.text));
    if (--waiting > 0) return;
    boxOpen = false;
    giveBack();
  });
}

// The focus, caret and selection go back to where they were, whatever
// closed the box. A click or tap on OK ends after the close event: the
// focus goes back once the pointer is up again, or the button's own
// activation would keep it.
function giveBack() {
  const to = returnTo, sel = returnSelection;
  if (!to || to === document.body) return;
  const restore = () => {
    if (boxOpen) return;
    to.focus({ preventScroll: true });
    if (sel) to.setSelectionRange(sel[0], sel[1], sel[2]);
  };
  restore();
  setTimeout(restore, 0);
}

// The page's one entry into the core: the handlers call it, and so do
// the tests (window.trelvana.recalculate).
function entry(fields, withMark = currentMark()) {
  return calc.recalculate(fields, withMark);
}

function recalculate() {
  if (!calc) { pending = true; return; }
  const fields = texts();
  present({ ...entry(fields), resultUnit: fields[5] });
}

// ---- the address carries the six inputs (the core's link rule: the
// decimal mark written as a full stop, shown in the reader's own mark)
const texts = () => INPUTS.map(([, name]) => field(name).value);

// Shows what the fragment describes: a key it does not name takes the
// design's text. Whether anything changed.
function readFragment() {
  const named = calc.readLink(location.hash, currentMark());
  let any = false;
  INPUTS.forEach(([, name], i) => {
    const input = field(name);
    const text = named[i] === null ? input.defaultValue : named[i];
    if (input.value !== text) { input.value = text; any = true; }
  });
  return any;
}

// Longer links are cut or refused by servers, browsers and chat programs:
// a coil that needs more keeps no fragment at all, so no link to it ever
// describes another coil.
const MAX_ADDRESS = 8000;

function writeFragment() {
  if (!calc) return;
  const hash = '#' + calc.writeLink(texts(), currentMark());
  const bare = location.href.length - location.hash.length;
  if (bare + hash.length > MAX_ADDRESS) {
    if (location.hash) history.replaceState(history.state, '', location.pathname + location.search);
  } else if (hash !== location.hash) history.replaceState(history.state, '', hash);
}

function changed() {
  writeFragment();
  recalculate();
}

// ---- the unit selectors: typed text or a choice from the list
function selector(name, quantity) {
  const root = $(name), input = field(name), list = root.querySelector('ul');
  const options = Array.from(list.children);
  let highlighted = -1;

  const isOpen = () => !list.hidden;
  function highlight(i) {
    highlighted = i;
    options.forEach((o, k) => o.setAttribute('aria-selected', String(k === i)));
    if (i >= 0) input.setAttribute('aria-activedescendant', options[i].id);
    else input.removeAttribute('aria-activedescendant');
  }
  function open() {
    list.hidden = false;
    list.showPopover();  // the top layer: above everything, never clipped
    input.setAttribute('aria-expanded', 'true');
    // On the entry the text reads; over a text that is no entry, on none.
    highlight(calc ? calc.listEntry(quantity, input.value) : -1);
  }
  function close() {
    if (!list.hidden) list.hidePopover();
    list.hidden = true;
    input.setAttribute('aria-expanded', 'false');
    highlight(-1);
  }
  // A choice is an edit of the text, so the browser's undo takes it back;
  // the entry already shown adds no step, but is a choice all the same (it
  // recalculates, as in the window).
  function choose(i) {
    close();
    const text = options[i].textContent;
    input.focus();
    if (input.value === text) { changed(); return; }
    input.select();
    document.execCommand('insertText', false, text);  // its input event recalculates
  }

  input.addEventListener('input', changed);
  // The core's map of the selector's keys.
  input.addEventListener('keydown', (e) => {
    if (!calc) return;
    const action = calc.selectorKey(e.key, e, isOpen());
    if (action.does === 'nothing') return;
    if (action.does === 'leave') { close(); return; }  // and the browser moves the focus on
    e.preventDefault();
    if (action.does === 'step') step(action.steps);
    else if (action.does === 'open') open();
    else if (action.does === 'close') close();
    else if (action.does === 'move') highlight(calc.moveHighlight(quantity, highlighted, action.steps));
    else if (action.does === 'choose') { if (highlighted >= 0) choose(highlighted); else close(); }
  });
  function step(steps) {
    const to = calc.stepUnit(quantity, input.value, steps);
    if (to >= 0) choose(to);
  }
  root.addEventListener('wheel', (e) => {
    if (isOpen() || e.deltaY === 0) return;
    e.preventDefault();
    if (calc) step(e.deltaY > 0 ? 1 : -1);
  }, { passive: false });
  input.addEventListener('blur', () => { if (isOpen()) close(); });
  root.querySelector('.drop').addEventListener('mousedown', (e) => {
    e.preventDefault();  // the text field keeps (or takes) the focus
    input.focus();
    if (isOpen()) close(); else open();
  });
  options.forEach((o, i) => {
    o.addEventListener('mousedown', (e) => { e.preventDefault(); choose(i); });
    o.addEventListener('mouseenter', () => highlight(i));
  });
}

for (const [, name] of INPUTS) {
  if ($(name).tagName === 'INPUT') $(name).addEventListener('input', changed);
  else selector(name, $(name).dataset.quantity);
}

// ---- every text field: what an insertion keeps, what a double-click selects
for (const input of document.querySelectorAll('#TForm1 input[type=text]')) {
  // A pasted, dropped or otherwise inserted text keeps what the core says
  // (its first line); the browser inserts it, so undo takes it back.
  const insertion = (e, data) => {
    if (!calc || data == null) return;
    const kept = calc.inserted(data);
    if (kept === data) return;
    e.preventDefault();
    if (kept !== null) document.execCommand('insertText', false, kept);
  };
  input.addEventListener('paste', (e) => insertion(e, e.clipboardData && e.clipboardData.getData('text/plain')));
  input.addEventListener('beforeinput', (e) => {
    // A drop: the selection stands at the drop point by now.
    if (e.inputType === 'insertFromDrop') insertion(e, e.data ?? (e.dataTransfer && e.dataTransfer.getData('text/plain')));
    else if (e.inputType === 'insertText' || e.inputType === 'insertReplacementText') insertion(e, e.data);
  });
  // Undo and redo by the core's keys (Ctrl+Y is no redo in every browser).
  input.addEventListener('keydown', (e) => {
    const does = calc && calc.historyKey(e.key, e);
    if (!does) return;
    e.preventDefault();
    document.execCommand(does);
  });
  // The browser's own double-click stops a word at "." "," "-" "E": the
  // second press selects the core's run at the caret the first one placed.
  input.addEventListener('mousedown', (e) => {
    if (e.detail !== 2 || e.button !== 0 || !calc || input.selectionStart !== input.selectionEnd) return;
    e.preventDefault();
    const [start, end] = calc.runAt(input.value, input.selectionStart);
    input.setSelectionRange(start, end);
  });
}

// ---- where the pointer is a finger, a field's hit area reaches a little
// past what is drawn: a tap there is a tap into the field, at the nearest
// place in its text.
function tapBeside(input, e) {
  e.preventDefault();
  input.focus();
  const r = input.getBoundingClientRect();
  const x = Math.min(Math.max(e.clientX, r.left + 1), r.right - 1);
  const at = document.caretPositionFromPoint && document.caretPositionFromPoint(x, r.top + r.height / 2);
  const offset = at && at.offsetNode === input ? at.offset : (e.clientX < r.left + r.width / 2 ? 0 : input.value.length);
  input.setSelectionRange(offset, offset);
}
for (const hit of document.querySelectorAll('#TForm1 .hit')) {
  hit.addEventListener('mousedown', (e) => tapBeside($(hit.dataset.for), e));
}
for (const [, name] of INPUTS) {
  const root = $(name);
  if (root.tagName !== 'INPUT') root.addEventListener('mousedown', (e) => { if (e.target === root) tapBeside(field(name), e); });
}

// A link opened or changed shows exactly what it describes; the entry
// without a fragment shows the design's texts.
window.addEventListener('hashchange', () => { if (calc && readFragment()) recalculate(); });

// Ready: the module instantiated and every face of the design loaded (the
// faces themselves: the set's own ready waits for the whole document).
const loaded = loading.then((c) => {
  c.program(document.documentElement.dataset.program);
  calc = c;
});
Promise.all([loaded, ...Array.from(document.fonts, (face) => face.load())]).then(() => {
  const fromAddress = location.hash.length > 1 && readFragment();
  if (document.activeElement === document.body || document.activeElement === null) {
    const first = document.querySelector('[data-inputs] input[type=text]');  // the first tab stop
    first.focus();
    first.select();
  }
  if (fromAddress || pending) recalculate();
  // For tests and the benchmark: the page's own entry point and its state.
  window.trelvana = { recalculate: entry, mark: currentMark, present, raiseNamed: (...a) => calc.raiseNamed(...a) };
  performance.mark('trelvana-ready');
  document.documentElement.dataset.ready = 'true';
  setTimeout(currentMark, 0);
});
