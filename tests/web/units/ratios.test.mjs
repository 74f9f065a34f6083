// The ratios kept for the screens seen, and the zoom a kept ratio tells.
import test from 'node:test';
import assert from 'node:assert/strict';
import { parseRatios, ratioFor, withRatio } from '../../../web/page/ratios.js';
import { keptZoom } from '../../../web/page/layout.js';

test('a kept list is read as its whole entries, at most four', () => {
  const good = [1366, 768, 1], hidpi = [2880, 1800, 2];
  for (const [stored, read] of [
    [null, []], ['', []], ['{', []], ['{"a":1}', []], ['1.5', []],
    [JSON.stringify([good, hidpi]), [good, hidpi]],
    [JSON.stringify([good, [1366, 768], [1366.5, 768, 1], [1366, 768, '1'], [0, 768, 1],
                     [1366, 768, 0], [1366, 768, 1e9], null, 'x', hidpi]), [good, hidpi]],
    [JSON.stringify(Array(9).fill(good)), Array(4).fill(good)],
  ]) assert.deepEqual(parseRatios(stored), read, String(stored));
});

test('a screen is found to its rounding, put first, and the oldest dropped', () => {
  let list = [];
  for (const [w, h, r] of [[1366, 768, 1], [2880, 1800, 2], [1920, 1080, 1.25], [3840, 2160, 1.5]])
    list = withRatio(list, w, h, 2, r);
  assert.equal(ratioFor(list, 1365.8, 768, 2), 1);      // at 110 %, its CSS pixels rounded
  assert.equal(ratioFor(list, 1369, 768, 2), 0);
  assert.equal(ratioFor(list, 1368, 768, 4), 1);        // at 400 %
  list = withRatio(list, 1366.25, 767.5, 2, 1.0909090909);  // seen again: first, and once
  assert.deepEqual(list[0], [1366, 768, 1.0909]);
  assert.equal(list.filter((s) => Math.abs(s[0] - 1366) <= 2).length, 1);
  list = withRatio(list, 1280, 1024, 2, 1);
  assert.deepEqual(list.map((s) => s[0]), [1280, 1366, 3840, 1920]);
  assert.deepEqual(parseRatios(JSON.stringify(list)), list);
});

test('a kept ratio tells only a zoom in of 9 % or more', () => {
  // [the ratio now, the ratio kept (0: none), the zoom]
  for (const [dpr, seen, by] of [
    [1, 0, 1], [2, 0, 1], [1, 1, 1], [60 / 55, 1, 60 / 55], [2, 1, 2], [3, 1.5, 2],
    [1.05, 1, 1],                  // a step under 9 %
    [1, 2, 1], [0.9, 1, 1],        // zoomed out, or a screen's ratio that fell: none
    [1, NaN, 1], [1, Infinity, 1],
  ]) assert.equal(keptZoom(dpr, seen), by, [dpr, seen].join(', '));
});
