// What readers get of a row, and the rows the layout takes at a pixel ratio.
import test from 'node:test';
import assert from 'node:assert/strict';
import { words } from '../../../web/page/view.js';
import { wholeLayoutRow, windowZoom } from '../../../web/page/layout.js';
import { readingRuns } from '../../../web/page/reading.js';

test('a row is read as its words, without its padding and rules', () => {
  for (const [row, said] of [
    ['', ''], [undefined, ''], [' '.repeat(80), ''],
    ['║ 1- Комы' + ' '.repeat(20) + '║', '1- Комы'],
    ['╔══════ МЕНЮ ══════╗', 'МЕНЮ'],
    ['──────────', ''], ['░▒▓█ Заставка █▓▒░', 'Заставка'],
    ['  Ответ:   12.5  ', 'Ответ: 12.5'],
    ['ФИО—Иванов', 'ФИО—Иванов'],  // a dash is no rule
  ]) assert.equal(words(row), said, JSON.stringify(row));
});

test('a row is a whole number of device pixels and of 1/64 CSS pixel', () => {
  // [most, device pixel ratio, least, the row taken]
  for (const [most, dpr, least, row] of [
    [20, 1, 0, 20], [20, 2, 0, 20], [20, 3, 0, 18],        // at 3, multiples of 3
    [20, 1.5, 0, 18], [19, 1.5, 0, 18], [18, 1.5, 0, 18],   // 1/64 CSS px: multiples of 3
    [20, 1.25, 0, 20], [19, 1.25, 0, 15],                     // multiples of 5
    [20, 1.1, 0, 11],                                         // multiples of 11
    [21, 2.56, 0, 21], [21, 2.56 * 2, 0, 20],                 // 64/25: every row; 128/25: even
    [10, 1.5, 16, 18], [16, 1.25, 16, 20],                    // none below least: up from it
    [20, Math.PI, 0, 20], [20, Math.PI, 30, 30],              // no whole row: as asked
  ]) assert.equal(wholeLayoutRow(most, dpr, least), row, [most, dpr, least].join(', '));
});

test('the reading view: a row in runs of its colours, its words as readers hear them', () => {
  const row = (s) => s + ' '.repeat(80 - s.length);
  // [row, fg by cell, caret column, runs as text/fg, caret index, centred]
  const plain = Array(80).fill(7), ground = Array(80).fill(1);
  const menuFg = plain.map((c, i) => i < 6 ? 15 : c);  // "1- " bright, as a gap's first cell
  for (const [text, fg, col, runs, caret, centred] of [
    [row(''), plain, -1, [], -1, false],
    [row('   1- Комы'), menuFg, -1, [['1- ', 15], ['Комы', 7]], -1, false],
    [row(' '.repeat(30) + '═══ ЭТО ДИАБЕТ ═══'), plain, -1, [['ЭТО ДИАБЕТ', 7]], -1, true],
    [row('Ответ?  12'), plain, 10, [['Ответ? 12', 7]], 9, false],     // after the typed answer
    [row('Ответ?  12'), plain, 7, [['Ответ? 12', 7]], 7, false],      // in the gap: before the word
    [row('Ответ?  12'), plain, 9, [['Ответ? 12', 7]], 8, false],      // on the answer's last digit
    [row('Ответ? '), plain, 7, [['Ответ?', 7]], 6, false],            // nothing typed yet
  ]) {
    const got = readingRuns(text, fg, ground, col);
    assert.deepEqual(got.runs.map((r) => [r.text, r.fg]), runs, text);
    assert.equal(got.caret, caret, text + ' @' + col);
    assert.equal(got.centred, centred, text);
    assert.equal(got.runs.map((r) => r.text).join(''), words(text));
  }
});

test('a zoom is read from the window only where its two sides agree', () => {
  // [outer width, outer height, inner width, inner height, the zoom]
  for (const [ow, oh, iw, ih, by] of [
    [1280, 900, 1280, 757, 1], [1280, 900, 640, 378, 2], [1280, 900, 320, 189, 4],  // bars 143 px
    [1280, 838, 740, 462, 1280 / 740],                                               // WebKit, 3 steps
    [1280, 900, 1180, 860, 1],        // a step under 9 %
    [1280, 900, 640, 800, 1],         // an emulated device smaller than its window
    [390, 844, 390, 844, 1], [0, 0, 0, 0, 1],
  ]) assert.equal(windowZoom(ow, oh, iw, ih), by, [ow, oh, iw, ih].join(', '));
});
