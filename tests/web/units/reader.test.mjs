// What the live region says of a new screen: the rows a key changed, the question last,
// each row once.
import test from 'node:test';
import assert from 'node:assert/strict';
import { screenLines } from '../../../web/page/reader.js';
import { words } from '../../../web/page/view.js';

// A question screen as the program draws one: its frame and heading, an answer given, a
// question of four rows ending in the answer's (21, the cursor's), and right above them a
// fifth row of words, which is no longer the question's.
const SCREEN = Array.from({ length: 25 }, (_, r) =>
  r === 0 || r === 24 ? '╔' + '═'.repeat(78) + '╗' : '║' + ' '.repeat(78) + '║');
const put = (row, text) => { SCREEN[row - 1] = '║ ' + text.padEnd(77) + '║'; };
put(2, 'САХАРНЫЙ ДИАБЕТ');
put(4, 'Жажда, сухость во рту? 1');
put(17, 'Уровень глюкозы натощак:');
put(18, 'Беспокоят ли больного');
put(19, 'судороги в икроножных мышцах?');
put(20, '1 - да   2 - нет');
put(21, 'Ответ?');
const rows = (...numbers) => numbers.reduce((bits, r) => bits | 1 << (r - 1), 0);
const said = (...numbers) => numbers.map((r) => words(SCREEN[r - 1]));

test('a new screen is said once: the rows the key changed, then the question', () => {
  const all = (1 << 25) - 1;
  // [rows changed, the cursor's row (0: none shown), what is said, by row]
  for (const [changed, at, lines] of [
    [all, 21, said(2, 4, 17, 18, 19, 20, 21)],           // a whole new screen
    [rows(18, 19, 20, 21), 21, said(18, 19, 20, 21)],    // only the question's rows
    [rows(4), 21, said(4, 18, 19, 20, 21)],              // an answer echoed above it
    [rows(21, 2), 21, said(2, 18, 19, 20, 21)],          // the question's row among others
    [all, 0, said(2, 4, 17, 18, 19, 20, 21)],            // no cursor: no question to end on
    [rows(4), 0, said(4)],
    [all, 4, said(2, 17, 18, 19, 20, 21, 4)],            // a question of one row
    [0, 21, said(18, 19, 20, 21)],                       // nothing changed: the question still
  ]) {
    const got = screenLines(SCREEN, changed, at);
    assert.deepEqual(got, lines, `rows ${changed.toString(2)}, cursor on ${at}`);
    assert.equal(new Set(got).size, got.length, 'no row said twice');
  }
});
