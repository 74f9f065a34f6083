// The record's text as the page reads it: counts in Russian, masked dates, the sheet's groups and hanging lines.
import test from 'node:test';
import assert from 'node:assert/strict';
import { counted, timePattern, recordReader } from '../../../web/page/record.js';
import { hangOf } from '../../../web/page/sheet.js';

// The program's own heading and time format (web/main.cpp exports them to the page).
const HEAD = 'GLANDIAX: консультация';
const record = recordReader(HEAD, '%Y-%m-%d %H:%M');

test('a count takes the noun in the form Russian gives it', () => {
  const forms = ['консультация', 'консультации', 'консультаций'];
  for (const [n, expected] of [
    [0, '0 консультаций'], [1, '1 консультация'], [2, '2 консультации'], [4, '4 консультации'],
    [5, '5 консультаций'], [10, '10 консультаций'], [11, '11 консультаций'],
    [12, '12 консультаций'], [14, '14 консультаций'], [15, '15 консультаций'],
    [21, '21 консультация'], [22, '22 консультации'], [24, '24 консультации'],
    [25, '25 консультаций'], [101, '101 консультация'], [111, '111 консультаций'],
    [112, '112 консультаций'], [122, '122 консультации'], [1001, '1001 консультация'],
  ]) assert.equal(counted(n, ...forms), expected, 'n = ' + n);
  assert.equal(counted(3, 'ресурс', 'ресурса', 'ресурсов'), '3 ресурса');
});

// Two consultations as the record's text writes them: the first ended, the one under way
// stamped with the time of the last key.
const TWO = [
  HEAD + ', 2026-12-23 14:05',
  'Запись: 5f0c2a9e5f0c2a9e-1',
  'Раздел: ДИАБЕТ',
  '1. Выберите:',
  '   Ответ: 2',
  'Заключение:',
  '   GLANDIAX: консультация, 2026-12-23 14:05 (a conclusion quoting a heading)',
  '',
  HEAD + ', 2026-12-23 14:07',
  'Исправляет запись 5f0c2a9e5f0c2a9e-1 от 2026-12-23 14:05: прежняя запись недействительна.',
  'Раздел: ДИАБЕТ',
  'Консультация не завершена.',
  '',
].join('\n');

test('consultations are counted by the lines that start with the heading', () => {
  for (const [text, expected] of [
    ['', '0 консультаций'],
    [HEAD + ', 2026-12-23 14:05\nРаздел: ДИАБЕТ\n', '1 консультация'],
    [TWO, '2 консультации'],
    [TWO + TWO + TWO.split('\n').slice(8).join('\n'), '5 консультаций'],
    ['Раздел: ' + HEAD + '\n', '0 консультаций'],
  ]) assert.equal(record.consultations(text), expected, JSON.stringify(text.slice(0, 40)));
});

test('only the headings lose their times when masked', () => {
  const masked = record.masked(TWO).split('\n');
  assert.equal(masked[0], HEAD + ', ');
  assert.equal(masked[8], HEAD + ', ');
  // a correction's line, and a heading's words quoted inside a conclusion, keep theirs
  assert.equal(masked[9], TWO.split('\n')[9]);
  assert.equal(masked[6], TWO.split('\n')[6]);
  assert.equal(record.masked(HEAD + ', 2026-12-23 14:05, 2027-01-01 00:00\n'), HEAD + ', , \n');
  assert.equal(record.masked(HEAD + '\n'), HEAD + '\n');
});

test('a record whose only change is a heading time is unchanged once masked', () => {
  const later = TWO.replace(HEAD + ', 2026-12-23 14:07', HEAD + ', 2026-12-24 09:30');
  assert.equal(record.masked(later), record.masked(TWO));
  const answered = TWO.replace('Ответ: 2', 'Ответ: 3');
  assert.notEqual(record.masked(answered), record.masked(TWO));
  const corrected = TWO.replace('от 2026-12-23 14:05', 'от 2026-12-22 14:05');
  assert.notEqual(record.masked(corrected), record.masked(TWO));
});

test('the program\'s time format becomes the pattern of the times it writes', () => {
  const pattern = timePattern('%Y-%m-%d %H:%M');
  assert.equal(pattern.source, String.raw`\d{4}-\d\d-\d\d \d\d:\d\d`);
  for (const [text, found] of [
    ['2026-12-23 14:05', ['2026-12-23 14:05']],
    ['a 2026-12-23 14:05 b 1999-01-01 00:00', ['2026-12-23 14:05', '1999-01-01 00:00']],
    ['2026-12-23T14:05', null], ['26-12-23 14:05', null], ['2026-12-23 14.05', null],
  ]) assert.deepEqual(text.match(pattern), found, text);
  // the format's other characters stand for themselves
  assert.deepEqual('14.05 14x05'.match(timePattern('%H.%M')), ['14.05']);
  assert.deepEqual('(14:05:07)'.match(timePattern('(%H:%M:%S)')), ['(14:05:07)']);
  assert.throws(() => timePattern('%d %b %Y'), /%b/);
});

test('the sheet groups the lines by consultation', () => {
  const groups = record.groups(TWO);
  assert.deepEqual(groups.map((g) => [g[0], g.length]), [
    [HEAD + ', 2026-12-23 14:05', 8], [HEAD + ', 2026-12-23 14:07', 5]]);
  assert.deepEqual(record.groups('до\n' + HEAD), [['до'], [HEAD]]);
});

test('a wrapped line of the sheet hangs past its indent and its number', () => {
  for (const [line, hang] of [
    ['1. Выберите:', 3], ['12. Выберите:', 4], ['   Ответ: 2', 5], ['    строка', 6],
    ['Раздел: ДИАБЕТ', 2], ['', 2], ['   1. Вопрос', 6], ['1.5 ммоль', 2],
  ]) assert.equal(hangOf(line), hang, JSON.stringify(line));
});
