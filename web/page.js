// The page's behaviour: binds the design's controls to the core, as the
// desktop window binds them. Every change of an input recalculates; the math
// library's reports are shown first, each in its box, then the result is
// written or the error box shown. No number is computed or formatted here.
(function () {
  'use strict';

  const $ = (id) => document.getElementById(id);
  const decoder = new TextDecoder();
  const title = document.documentElement.dataset.title;

  // The six inputs in the core's order, with their keys in the address.
  const INPUTS = [
    ['n', 'Edit1'], ['d', 'Edit2'], ['du', 'ComboBoxEx1'],
    ['l', 'Edit3'], ['lu', 'ComboBoxEx2'], ['u', 'ComboBoxEx3'],
  ];
  const field = (name) => $(name).tagName === 'INPUT' ? $(name) : $(name + '-text');
  const result = $('Edit4');
  const live = $('live');

  let calc = null;
  let mark = '.';
  let pending = false;  // typed before the module was ready

  // The module compiles in the background meanwhile.
  const loading = Trelvana.load();

  // The browser language's decimal separator; the core's rule makes it the
  // mark. Read while the module compiles (it starts once this script has
  // run): the first use of Intl takes tens of milliseconds.
  function localeSeparator() {
    try {
      const part = new Intl.NumberFormat(navigator.language).formatToParts(0.5).find((p) => p.type === 'decimal');
      return part ? part.value : '';
    } catch (e) {
      return '';  // no such language: the core's fallback
    }
  }
  let separator = null;
  setTimeout(() => { if (separator === null) separator = localeSeparator(); }, 0);

  // ---- boxes: one at a time, the page inert behind them
  const box = $('box');
  let boxes = Promise.resolve();
  let boxOpen = false;
  let waiting = 0;  // presentations queued behind a box
  let returnTo = null;  // the control that had the focus when the first box opened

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
      setBoxText(text);
      box.addEventListener('close', () => resolve(), { once: true });
      box.showModal();
    });
  }

  // The result field, and the same words for a screen reader (a polite live
  // region: read once the user pauses), as the window's field is read.
  function writeResult(bytes) {
    const text = decoder.decode(bytes);
    if (text === result.value) return;
    result.value = text;
    live.textContent = result.getAttribute('aria-label') + ' ' + text;
  }

  function present(outcome) {
    // While a box is open nothing else is shown or written: a recalculation
    // from the address or a change of language waits behind it.
    if (!boxOpen && outcome.reports.length === 0 && outcome.kind !== 'error') {
      if (outcome.kind === 'result') writeResult(outcome.text);
      performance.clearMarks('trelvana-written');
      performance.mark('trelvana-written');
      return;
    }
    if (!boxOpen) returnTo = document.activeElement;
    boxOpen = true;
    waiting++;
    boxes = boxes.then(async () => {
      // Both boxes are captioned with the program's name (the desktop's
      // title and its executable's file name are the same word).
      for (const report of outcome.reports) await showBox(title, decoder.decode(report));
      if (outcome.kind === 'result') writeResult(outcome.text);
      if (outcome.kind === 'error') await showBox(title, decoder.decode(outcome.text));
      if (--waiting > 0) return;
      boxOpen = false;
      if (returnTo && returnTo !== document.body) returnTo.focus({ preventScroll: true });
    });
  }

  // The page's one entry into the core: the handlers call it, and so do
  // the tests (window.trelvana.recalculate).
  function entry(fields, withMark = mark) {
    return calc.recalculate(fields, withMark);
  }

  function recalculate() {
    if (!calc) { pending = true; return; }
    present(entry(INPUTS.map(([, name]) => field(name).value)));
  }

  // ---- the address carries the six inputs
  function decodePart(s) {
    try { return decodeURIComponent(s); } catch (e) { return s; }
  }

  function readFragment() {
    const values = new Map();
    for (const part of location.hash.replace(/^#/, '').split('&')) {
      if (!part) continue;
      const eq = part.indexOf('=');
      values.set(decodePart(eq < 0 ? part : part.slice(0, eq)), decodePart(eq < 0 ? '' : part.slice(eq + 1)));
    }
    let any = false;
    for (const [key, name] of INPUTS) {
      if (values.has(key)) { field(name).value = values.get(key); any = true; }
    }
    return any;
  }

  // Longer links are cut or refused by servers, browsers and chat programs:
  // a coil that needs more keeps no fragment at all, so no link to it ever
  // describes another coil.
  const MAX_ADDRESS = 8000;

  function writeFragment() {
    const hash = '#' + INPUTS.map(([key, name]) => key + '=' + encodeURIComponent(field(name).value)).join('&');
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
  function selector(name) {
    const root = $(name), input = field(name), list = root.querySelector('ul');
    const options = Array.from(list.children);
    let index = -1;       // the entry last chosen; none at start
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
      const typed = options.findIndex((o) => o.textContent === input.value);
      highlight(typed >= 0 ? typed : Math.max(index, 0));
    }
    function close() {
      if (!list.hidden) list.hidePopover();
      list.hidden = true;
      input.setAttribute('aria-expanded', 'false');
      highlight(-1);
    }
    function choose(i) {
      close();
      index = i;
      const text = options[i].textContent;
      if (input.value !== text) input.value = text;
      input.focus();
      changed();
    }

    input.addEventListener('input', changed);
    input.addEventListener('keydown', (e) => {
      const down = e.key === 'ArrowDown', up = e.key === 'ArrowUp';
      if ((e.altKey && (down || up)) || e.key === 'F4') {
        e.preventDefault();
        if (isOpen()) close(); else open();
      } else if (isOpen() && (down || up)) {
        e.preventDefault();
        highlight(Math.min(options.length - 1, Math.max(0, highlighted + (down ? 1 : -1))));
      } else if (isOpen() && e.key === 'Enter') {
        e.preventDefault();
        if (highlighted >= 0) choose(highlighted); else close();
      } else if (isOpen() && e.key === 'Escape') {
        e.preventDefault();
        close();
      } else if (down || up) {
        // With the list closed the arrows step through the entries.
        e.preventDefault();
        const next = index + (down ? 1 : -1);
        if (next >= 0 && next < options.length) choose(next);
      }
    });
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
    else selector(name);
  }

  window.addEventListener('hashchange', () => { if (readFragment()) recalculate(); });

  // Ready: the module instantiated and the design's faces loaded.
  const loaded = loading.then((c) => {
    calc = c;
    if (separator === null) separator = localeSeparator();
    mark = calc.decimalMarkFor(separator);
    window.addEventListener('languagechange', () => {
      separator = localeSeparator();
      mark = calc.decimalMarkFor(separator);
    });
  });
  Promise.all([loaded, document.fonts.ready]).then(() => {
    const fromAddress = readFragment();
    if (document.activeElement === document.body || document.activeElement === null) {
      const first = field('Edit1');
      first.focus();
      first.select();
    }
    if (fromAddress || pending) recalculate();
    // For tests and the benchmark: the page's own entry point and its state.
    window.trelvana = { recalculate: entry, mark: () => mark };
    performance.mark('trelvana-ready');
    document.documentElement.dataset.ready = 'true';
  });
})();
