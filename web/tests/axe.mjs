// The page as the web's accessibility checker sees it: axe-core (pinned in
// web/package-lock.json) in each state a person meets, with the target-size
// rule turned on and the best-practice rules kept; no violation anywhere.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { after, before, test } from 'node:test';
import { launch, open, fileUrl, box, PHONE, openList, forceColours } from './browser.mjs';

const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

const DESKTOP = { width: 400, height: 480 };
const NARROW = { width: 320, height: 568, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };

// Each violation as "rule: impact, the elements (its help)". Under forced
// colours axe takes a text's colour from -webkit-text-fill-color, which the
// browser does not force, against the forced background
// (dequelabs/axe-core#3978): there the contrast is the screenshots' to judge
// (access.mjs), not axe's.
async function violations(page, forcedColours) {
  await page.addScriptTag({ path: axePath });
  const rules = { 'target-size': { enabled: true }, ...(forcedColours ? { 'color-contrast': { enabled: false } } : {}) };
  const result = await page.evaluate((rules) => axe.run(document, { rules }), rules);
  return result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')} -- ${v.help}`);
}

const forced = (scheme) => async (page) => { await forceColours(page, scheme); await openList(page, 'ComboBoxEx3'); };
const listOpen = (name) => (page) => openList(page, name);

const STATES = [
  ['the desktop', DESKTOP, null],
  ['a 360 x 640 phone with touch', PHONE, null],
  ['a 320 px wide phone with touch', NARROW, null],
  ['the error box open', DESKTOP, async (page) => { await page.type('#Edit1', 'x'); await box(page); }],
  ['the error box open on a phone', PHONE, async (page) => { await page.type('#Edit1', 'x'); await box(page); }],
  ...['ComboBoxEx1', 'ComboBoxEx2', 'ComboBoxEx3'].map((name) => [`${name}'s list open`, DESKTOP, listOpen(name)]),
  ['ComboBoxEx2\'s list open on a phone', PHONE, listOpen('ComboBoxEx2')],
  ['forced colours, light, a list open', DESKTOP, forced('light')],
  ['forced colours, dark, a list open', DESKTOP, forced('dark')],
];

test('axe-core finds no violation in any state', async () => {
  const found = [];
  for (const [state, viewport, prepare] of STATES) {
    const page = await open(browser, fileUrl + '#n=10&d=1&l=1', viewport);
    if (prepare) await prepare(page);
    for (const v of await violations(page, state.startsWith('forced'))) found.push(`${state}: ${v}`);
    await page.close();
  }
  assert.deepEqual(found, [], found.join('\n'));
});
