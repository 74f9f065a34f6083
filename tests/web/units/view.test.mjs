// What readers get of a row, and the rows the layout takes at a pixel ratio.
import test from 'node:test';
import assert from 'node:assert/strict';
import { words } from '../../../web/page/view.js';
import { wholeLayoutRow } from '../../../web/page/layout.js';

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
