// The record's text as the page reads it: counts in Russian, masked dates, the sheet's groups and hanging lines, how each consultation ends and its short copy.
import test from 'node:test';
import assert from 'node:assert/strict';
import { counted, timePattern, recordReader, PROGRAM_CONCLUSION } from '../../../web/page/record.js';
import { hangOf } from '../../../web/page/sheet.js';

// The program's own heading, time format and words (web/main.cpp exports them to the page).
const HEAD = 'GLANDIAX: консультация';
const WORDS = {
  section: 'Раздел', version: 'Версия', conclusion: 'Заключение',
  final_conclusion: 'Окончательное заключение',
  left_after_conclusion: 'Заключение показано; консультация оставлена без окончательного заключения.',
  no_conclusion: 'без заключения', not_ended: 'Консультация не завершена.',
};
const record = recordReader(HEAD, '%Y-%m-%d %H:%M', WORDS);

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

// One consultation of each ending: a final conclusion after one shown on the way (and a
// question whose rows look like a conclusion's), one left after a conclusion, one that
// showed none, a correction, and the one under way.
const VERSION = 'Версия: GLANDIAX 1.1.0, таблицы ff0ae605817ecbc5';
const ENDINGS = [
  HEAD + ', 2026-12-23 14:05', 'Запись: 5f0c2a9e41d3b7a6-1', VERSION, 'Раздел: ДИАБЕТ',
  '1. Глюкозурия надо ? (1-да,2-нет,ENTER)', '   Ответ: 1 - да',
  'Заключение:', '   ЭТО ГЛЮКОЗУРИЯ',
  '2. Окончательное заключение:', '   Ответ: 2 - нет',
  'Окончательное заключение:', '   (Стойкое повышение сахара крови + ожирение)',
  '   ЭТО СТЕРОИДНЫЙ ДИАБЕТ            отмена  препарата', '',
  HEAD + ', 2026-12-23 14:07', 'Запись: 5f0c2a9e41d3b7a6-2', VERSION, 'Раздел: ЗОБ',
  'Заключение:', '   ЭТО ЗОБ', '2. Тахикардия есть ?', '   Ответ: 3 - возврат в меню без заключения',
  WORDS.left_after_conclusion, '',
  HEAD + ', 2026-12-23 14:08', 'Запись: 5f0c2a9e41d3b7a6-3', VERSION, 'Раздел: ЗОБ',
  '1. Тахикардия есть ?', '   Ответ: 3 - возврат в меню без заключения',
  'Заключение: без заключения', '',
  HEAD + ', 2026-12-23 14:09', 'Запись: 5f0c2a9e41d3b7a6-1, исправление 1',
  VERSION, 'Исправляет запись 5f0c2a9e41d3b7a6-1 от 2026-12-23 14:05: прежняя запись недействительна.',
  'Раздел: ДИАБЕТ', 'Окончательное заключение:', '   ЭТО САХАРНЫЙ ДИАБЕТ', '',
  HEAD + ', 2026-12-23 14:10', 'Раздел: ОЖИРЕНИЕ', '1. Ожирение есть ?', WORDS.not_ended, '',
].join('\n');

test('each consultation ends in its final conclusion or in the one line saying there is none', () => {
  const ends = record.groups(ENDINGS).map((lines) => {
    const o = record.outcome(lines);
    return [o.section, o.version, o.final, o.says, lines.slice(o.from, o.to)];
  });
  assert.deepEqual(ends, [
    ['ДИАБЕТ', VERSION, ['(Стойкое повышение сахара крови + ожирение)', 'ЭТО СТЕРОИДНЫЙ ДИАБЕТ отмена препарата'], '',
     ['Окончательное заключение:', '   (Стойкое повышение сахара крови + ожирение)',
      '   ЭТО СТЕРОИДНЫЙ ДИАБЕТ            отмена  препарата']],
    ['ЗОБ', VERSION, null, WORDS.left_after_conclusion, [WORDS.left_after_conclusion]],
    ['ЗОБ', VERSION, null, 'Заключение: без заключения', ['Заключение: без заключения']],
    ['ДИАБЕТ', VERSION, ['ЭТО САХАРНЫЙ ДИАБЕТ'], '', ['Окончательное заключение:', '   ЭТО САХАРНЫЙ ДИАБЕТ']],
    ['ОЖИРЕНИЕ', '', null, WORDS.not_ended, [WORDS.not_ended]],
  ]);
  // a text with nothing that closes it leaves its lines as they are
  const open = [HEAD + ', 2026-12-23 14:05', 'Раздел: ДИАБЕТ', '1. Вопрос'];
  const o = record.outcome(open);
  assert.deepEqual([o.final, o.says, o.from, o.to], [null, '', 3, 3]);
});

test('the short copy gives each consultation its time, section, conclusion and version only', () => {
  assert.equal(record.brief(ENDINGS), [
    HEAD + ', 2026-12-23 14:05', 'Раздел: ДИАБЕТ', PROGRAM_CONCLUSION + ':',
    '(Стойкое повышение сахара крови + ожирение)', 'ЭТО СТЕРОИДНЫЙ ДИАБЕТ отмена препарата', VERSION, '',
    HEAD + ', 2026-12-23 14:07', 'Раздел: ЗОБ', WORDS.left_after_conclusion, VERSION, '',
    HEAD + ', 2026-12-23 14:08', 'Раздел: ЗОБ', 'Заключение: без заключения', VERSION, '',
    HEAD + ', 2026-12-23 14:09', 'Раздел: ДИАБЕТ', PROGRAM_CONCLUSION + ':', 'ЭТО САХАРНЫЙ ДИАБЕТ', VERSION, '',
    HEAD + ', 2026-12-23 14:10', 'Раздел: ОЖИРЕНИЕ', WORDS.not_ended, '',
  ].join('\n'));
  assert.equal(record.brief(''), '');
});
