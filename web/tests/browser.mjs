// Debian's Chromium, headless and offline, driven by puppeteer-core (no
// browser of its own), and a static server on 127.0.0.1 for the page.
import { createServer } from 'node:http';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, normalize } from 'node:path';
// Installed by `scripts/install-deps.sh web` (npm ci from the lock file).
const puppeteer = await import('puppeteer-core').then((m) => m.default, (e) => {
  throw new Error(`puppeteer-core is not installed in web/node_modules (${e.code}): run scripts/install-deps.sh web`);
});

export const site = process.env.TRELVANA_SITE;
export const pageFile = join(site || '', 'index.html');
export const fileUrl = 'file://' + pageFile;

export const CHROMIUM_FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run'];

// prefs: the profile's settings, e.g. { webkit: { webprefs: { minimum_font_size: 16 } } }.
export async function launch(extra = [], prefs = null) {
  const profile = mkdtempSync(join(tmpdir(), 'trelvana-chromium-'));
  if (prefs) {
    mkdirSync(join(profile, 'Default'));
    writeFileSync(join(profile, 'Default', 'Preferences'), JSON.stringify(prefs));
  }
  const browser = await puppeteer.launch({
    executablePath: process.env.TRELVANA_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: [...CHROMIUM_FLAGS, ...extra],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => { await close(); rmSync(profile, { recursive: true, force: true }); };
  return browser;
}

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml', '.png': 'image/png' };

// Serves the site folder; `requests` lists every path asked for.
export async function serve(dir = site) {
  const requests = [];
  const server = createServer((req, res) => {
    requests.push(req.url);
    const path = normalize(join(dir, decodeURIComponent(new URL(req.url, 'http://x').pathname)));
    const file = path.endsWith('/') ? join(path, 'index.html') : path;
    try {
      if (!file.startsWith(dir)) throw new Error('outside');
      const body = readFileSync(file);
      const type = TYPES[file.slice(file.lastIndexOf('.'))] || 'text/plain';
      res.writeHead(200, { 'content-type': type });
      res.end(body);
    } catch (e) {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;
  return { url, requests, close: () => new Promise((resolve) => { server.close(resolve); server.closeAllConnections(); }) };
}

// Opens the page and waits until it is ready for typing; records every
// request the page makes.
export async function open(browser, url, viewport = { width: 400, height: 480 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true', { timeout: 10000 });
  page.trelvanaRequests = requests;
  page.trelvanaErrors = errors;
  return page;
}

// The state a person sees.
export const value = (page, name) => page.evaluate((n) => {
  const el = document.getElementById(n);
  return (el.tagName === 'INPUT' ? el : document.getElementById(n + '-text')).value;
}, name);

export const focused = (page) => page.evaluate(() => {
  const el = document.activeElement;
  const control = el && el.closest('[data-ui-class]');
  return control && control.id !== 'TForm1' ? control.id : `(outside the controls: ${el ? el.tagName : 'none'})`;
});

export const selection = (page) => page.evaluate(() => {
  const el = document.activeElement;
  return [el.selectionStart, el.selectionEnd];
});

export async function box(page) {
  await page.waitForSelector('#box[open]', { timeout: 5000 });
  return page.evaluate(() => ({
    caption: document.getElementById('box-caption').textContent,
    text: document.getElementById('box-text').textContent,
  }));
}

export const boxOpen = (page) => page.evaluate(() => document.getElementById('box').open);

export async function closeBox(page, key = 'Enter') {
  await page.keyboard.press(key);
  await page.waitForSelector('#box:not([open])', { timeout: 5000 });
  // The page returns the focus after the box's close event.
  await page.evaluate(() => new Promise((r) => setTimeout(r, 0)));
}

// Chooses an entry of a unit selector with the mouse: the drop button, then the entry.
export async function chooseWithMouse(page, name, entry) {
  await page.click(`#${name} .drop`);
  await page.waitForSelector(`#${name} ul:not([hidden])`);
  const items = await page.$$(`#${name} li`);
  for (const item of items) {
    if (await item.evaluate((li) => li.textContent) === entry) { await item.click(); return; }
  }
  throw new Error(`${name} has no entry ${entry}`);
}

// The design as its one reader writes it (app/ui/design.py json).
export const designTable = () => JSON.parse(readFileSync(process.env.TRELVANA_DESIGN, 'utf8'));

// A phone: 360 x 640 CSS px, touch, 3 device pixels per CSS px.
export const PHONE = { width: 360, height: 640, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };

// Opens a selector's list from the keyboard (Alt+Down in its text).
export async function openList(page, name) {
  await page.focus(`#${name}-text`);
  await page.keyboard.down('Alt'); await page.keyboard.press('ArrowDown'); await page.keyboard.up('Alt');
  await page.waitForSelector(`#${name} ul:not([hidden])`);
}

// Forced colours (a high contrast theme), light or dark.
export async function forceColours(page, scheme) {
  const client = await page.target().createCDPSession();
  await client.send('Emulation.setEmulatedMedia', {
    features: [{ name: 'forced-colors', value: 'active' }, { name: 'prefers-color-scheme', value: scheme }],
  });
}
