// The style sheet's layout before the script foresees the fit's: the widths it switches the
// reading view at, the window shape it takes the rows from the height at, and the sizes it
// computes the box from are the fit's constants (layout.js) at the font's advance.
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { ROWS, COLS } from '../../../web/page/program.js';
import { ROW_TO_FONT, LEAST_FONT_PX, READABLE_GRID_PX } from '../../../web/page/layout.js';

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
  // every size computed from the window's width or height: [factor, divisor] of 100vw or 100%
  const sizes = [...css.matchAll(/100(vw|%) (?:\* ([\d.]+) )?\/ ([\d.]+)/g)];
  assert.ok(sizes.length >= 3, sizes.length);
  for (const [text, of, times, over] of sizes) {
    const wanted = of === '%' ? [1, ROWS]                      // a row of the height
                 : Number(times) === ROW_TO_FONT ? [ROW_TO_FONT, across]  // a row of the width
                 : [down, across];                             // the height of the width
    close(Number(times || 1) / Number(over), wanted[0] / wanted[1], text);
  }
  for (const m of css.matchAll(/\) \* (\d+)\b/g)) assert.equal(Number(m[1]), ROWS, m[0]);
  const least = [...css.matchAll(/(\d+) \* ([\d.]+) \* (\d+)px/g)];
  assert.ok(least.length >= 2);
  for (const m of least) assert.deepEqual(m.slice(1).map(Number), [ROWS, ROW_TO_FONT, LEAST_FONT_PX], m[0]);
});

// The width a window is narrower than where 80 columns across it (less the keypad beside it)
// are smaller than READABLE_GRID_PX: the widest such window, in whole CSS pixels.
const widestUnread = (beside) => Math.ceil(COLS * advance * READABLE_GRID_PX + beside) - 1;

test('the reading view before the script at the widths the fit shows it', () => {
  // the keypad beside the screen: its four columns at their widest, their gaps, its padding
  const keypad = css.match(/#keypad \{([^}]*)\}/)[1];
  const keys = css.match(/--keypad-keys:[^;]*\/([^;]*);/)[1].match(/minmax\(\d+px, (\d+)px\)/g)
    .map((m) => Number(m.match(/(\d+)px\)/)[1]));
  const gap = Number(keypad.match(/gap: (\d+)px/)[1]), padding = Number(keypad.match(/padding: (\d+)px/)[1]);
  const keypadWidth = keys.reduce((a, b) => a + b) + gap * (keys.length - 1) + 2 * padding;
  assert.equal(keys.length, 4);

  const queries = [...css.matchAll(/@media ([^{]+)\{/g)].map((m) => m[1]);
  const widths = (feature) => new Set(queries.flatMap((q) =>
    [...q.matchAll(new RegExp(`\\(${feature}: (\\d+)px\\)`, 'g'))].map((m) => Number(m[1]))));
  assert.deepEqual(widths('max-width'), new Set([widestUnread(0), widestUnread(keypadWidth)]));
  assert.deepEqual(widths('min-width'), new Set([widestUnread(0) + 1]));
  // the keypad beside only where a touch screen is in landscape, as the fit puts it
  for (const q of queries.filter((q) => q.includes(`(max-width: ${widestUnread(keypadWidth)}px)`)))
    assert.match(q, /\(pointer: coarse\) and \(orientation: landscape\) and \(max-width/, q);
  // the rows from the height where the window is wider than the box's shape
  const shape = queries.map((q) => q.match(/min-aspect-ratio: (\d+) \/ (\d+)/)).filter(Boolean);
  assert.equal(shape.length, 1);
  close(Number(shape[0][1]) / Number(shape[0][2]), across / down, 'the window\'s shape');
});
