// What screen readers are told besides the grid: a polite live region saying what each key changed, in words.
import { wasm, layout, engineState, ROWS } from './program.js';
import { cursorEl, cursorAt, rowText, changedRows, words, cursorCell } from './view.js';

var OVERLAY_NAMES = { F1: 'Справка', F3: 'Запись консультации' };
var overlayName = '';
var answerFrom = 0;  // the cell where the answer being typed begins

// The answer typed so far: the cells from where it began to the cursor.
function typedAnswer() {
  return rowText.join('').slice(answerFrom, Math.max(answerFrom, cursorCell())).trim();
}

// The question's rows of a screen whose rows are `rows` (text), the cursor on row `at`
// (from 1): the cursor's row and the rows with words right above it, four at most.
export function questionRows(rows, at) {
  var question = [];
  for (var r = at - 1; r >= 0 && question.length < 4 && words(rows[r]); r--)
    question.unshift(r);
  return question;
}

// What a new screen says, line by line: the rows with words that `changed` marks (bit r-1
// for row r) in order, then the question's rows (none when `at` is 0: no cursor shown),
// changed or not; each row once.
export function screenLines(rows, changed, at) {
  var question = at ? questionRows(rows, at) : [];
  var lines = [];
  for (var r = 0; r < rows.length; r++)
    if ((changed & (1 << r)) && question.indexOf(r) < 0) lines.push(words(rows[r]));
  question.forEach(function (q) { lines.push(words(rows[q])); });
  return lines.filter(Boolean);
}

// The words of the question on the screen now.
function questionWords() {
  return questionRows(rowText, cursorAt.row).map(function (q) { return words(rowText[q]); });
}

// The polite live region says what a key changed, in words: a new screen's changed rows
// with its question last, the answer typed, or an overlay opened, turned or closed.
function say(lines) {
  lines = lines.filter(Boolean);
  if (!lines.length) return;
  var spokenEl = document.getElementById('spoken');
  spokenEl.replaceChildren.apply(spokenEl, lines.map(function (line) {
    var el = document.createElement('p');
    el.textContent = line;
    return el;
  }));
}

export function sayScreen(rowsChanged) {
  say(screenLines(rowText, rowsChanged, cursorEl.hidden ? 0 : cursorAt.row));
}

// The title, at the program's start: one short line (its name and the keys it offers),
// not its whole text row by row; the grid holds the rest for a reader to read.
export function sayTitle() {
  var rows = rowText.map(words).filter(Boolean);
  say([rows.length > 1 ? rows[0] + ': ' + rows[rows.length - 1] : rows[0]]);
}

// The tab's consultations restored (a reload, offline, a new version): the screen as it
// now stands, its question last, rather than the title it replaced.
export function sayRestored() {
  sayScreen((1 << ROWS) - 1);
  answerFrom = cursorCell();
}

// After a key the program took: `before` is the engine's state before it.
export function sayAfterKey(key, before) {
  var now = engineState();
  if (now.overlay && !before.overlay) {
    overlayName = OVERLAY_NAMES[key] || '';
    sayScreen(changedRows);
  } else if (now.overlay) {
    if (OVERLAY_NAMES[key]) overlayName = OVERLAY_NAMES[key];
    if (changedRows) sayScreen(changedRows);
  } else if (before.overlay) {
    say([overlayName + ' закрыта'].concat(questionWords()));
    answerFrom = Math.min(answerFrom, cursorCell());
  } else if (before.waits === layout.waits_answer && now.waits === layout.waits_answer &&
             key !== 'Enter' && key !== 'F2') {
    if (!changedRows) return;
    var typed = typedAnswer();
    say([typed ? 'Ответ: ' + typed : 'Ответ стёрт']);
  } else if (changedRows) {
    sayScreen(changedRows);
    answerFrom = cursorCell();
  }
}

// An answer being typed at a question: Enter belongs to it even on a focused button.
export function typingAnswer() {
  if (!wasm) return false;
  var now = engineState();
  return !now.overlay && now.waits === layout.waits_answer && typedAnswer() !== '';
}
