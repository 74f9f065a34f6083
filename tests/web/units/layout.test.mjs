// The style sheet's layout before the script foresees the fit's: the widths it switches the
// reading view at, the window shape it takes the rows from the height at, and the sizes it
// computes the box from are the fit's constants (layout.js) at the font's advance.
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { ROWS, COLS } from '../../../web/page/program.js';
import { ROW_TO_FONT, LEAST_FONT_PX, READABLE_GRID_PX, wholeLayoutRow } from '../../../web/page/layout.js';

const css = readFileSync(new URL('../../../web/page/page.css', import.meta.url), 'utf8')
  .replace(/\/\*[\s\S]*?\*\//g, '');
const close = (a, b, what) => assert.ok(Math.abs(a - b) < 1e-9, `${what}: ${a}, the fit's ${b}`);

// The grid's box: 80 cells of the font's advance (DejaVu Sans Mono, 1233/2048 em) across,
// 25 rows of 1.2 em down.
const [across, down] = css.match(/aspect-ratio:\s*([\d.]+)\s*\/\s*([\d.]+)/).slice(1).map(Number);
const advance = across / COLS;

test('the box before the script is 80 x 25 cells of the fit\'s rows', () => {
  assert.ok(Math.abs(advance - 1233 / 2048) < 5e-4, `a cell ${advance} em`);
  close(down, ROWS * ROW_TO_FONT, 'the rows');
  // every size computed from the window's width (less the keypad beside the box) or height:
  // [factor, divisor] of 100vw or 100%
  const sizes = [...css.matchAll(/100(vw|%)(?: - (\d+)px\))? (?:\* ([\d.]+) )?\/ ([\d.]+)/g)];
  assert.ok(sizes.length >= 4, sizes.length);
  for (const [text, of, less, times, over] of sizes) {
    if (less) assert.equal(Number(less), keypadWidth(), text);
    const wanted = of === '%' ? [1, ROWS]                      // a row of the height
                 : Number(times) === ROW_TO_FONT ? [ROW_TO_FONT, across]  // a row of the width
                 : [down, across];                             // the height of the width
    close(Number(times || 1) / Number(over), wanted[0] / wanted[1], text);
  }
  for (const m of css.matchAll(/\) \* (\d+)\b(?!\.)/g)) assert.equal(Number(m[1]), ROWS, m[0]);
  const least = [...css.matchAll(/(\d+) \* ([\d.]+) \* (\d+)px/g)];
  assert.ok(least.length >= 2);
  for (const m of least) assert.deepEqual(m.slice(1).map(Number), [ROWS, ROW_TO_FONT, LEAST_FONT_PX], m[0]);
});

// The keypad beside the screen: its four columns at their widest, their gaps, its padding.
function keypadWidth() {
  const keypad = css.match(/#keypad \{([^}]*)\}/)[1];
  const keys = css.match(/--keypad-keys:[^;]*\/([^;]*);/)[1].match(/minmax\(\d+px, (\d+)px\)/g)
    .map((m) => Number(m.match(/(\d+)px\)/)[1]));
  const gap = Number(keypad.match(/gap: (\d+)px/)[1]), padding = Number(keypad.match(/padding: (\d+)px/)[1]);
  assert.equal(keys.length, 4);
  return keys.reduce((a, b) => a + b) + gap * (keys.length - 1) + 2 * padding;
}

// The width a window is narrower than where 80 columns across it (less the keypad beside it)
// are smaller than READABLE_GRID_PX: the widest such window, in whole CSS pixels.
const widestUnread = (beside) => Math.ceil(COLS * advance * READABLE_GRID_PX + beside) - 1;

test('the reading view before the script at the widths the fit shows it', () => {
  const keypad = keypadWidth();
  const queries = [...css.matchAll(/@media ([^{]+)\{/g)].map((m) => m[1]);
  const widths = (feature) => new Set(queries.flatMap((q) =>
    [...q.matchAll(new RegExp(`\\(${feature}: (\\d+)px\\)`, 'g'))].map((m) => Number(m[1]))));
  assert.deepEqual(widths('max-width'), new Set([widestUnread(0), widestUnread(keypad)]));
  assert.deepEqual(widths('min-width'), new Set([widestUnread(0) + 1, widestUnread(keypad) + 1]));
  // the keypad beside only where a touch screen is in landscape, as the fit puts it
  for (const q of queries.filter((q) => q.includes(`-width: ${widestUnread(keypad)}px)`) ||
                                        q.includes(`-width: ${widestUnread(keypad) + 1}px)`)))
    assert.match(q, /\(pointer: coarse\) and \(orientation: landscape\) and \((?:max|min)-width/, q);
  // the rows from the height where the window is wider than the box's shape
  const shape = queries.map((q) => q.match(/min-aspect-ratio: (\d+) \/ (\d+)/)).filter(Boolean);
  assert.equal(shape.length, 1);
  close(Number(shape[0][1]) / Number(shape[0][2]), across / down, 'the window\'s shape');
});

// The rows the sheet rounds to (--device-row, by the screen's pixel ratio) are the fit's:
// the highest whole layout row of device pixels under any height is a whole number of them.
test('the box before the script has the fit\'s whole device-pixel rows', () => {
  const steps = [...css.matchAll(/(?:@media \(resolution: ([\d.]+)dppx\) \{\s*)?:root \{ --device-row: ([\d.]+)px; \}/g)]
    .map((m) => [m[1] ? [Number(m[1])] : [1, 3], Number(m[2])]);
  assert.deepEqual(steps.map((s) => s[0]), [[1, 3], [2]]);
  for (const [ratios, step] of steps) for (const dpr of ratios) {
    const device = step * dpr;
    for (let most = 20; most < 200; most++)
      assert.equal(wholeLayoutRow(most, dpr), Math.floor(most / device) * device, `${most} at ${dpr}`);
  }
  // and every row the sheet computes is rounded to them
  const rounded = [...css.matchAll(/round\(down, [^,]+, ([^)]+\)?)\)/g)].map((m) => m[1]);
  assert.ok(rounded.length >= 4, rounded.length);
  for (const by of rounded) assert.equal(by, 'var(--device-row)');
});
