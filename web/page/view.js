// The screen's view: the program's snapshot drawn as 25 rows of coloured spans with the cursor's bar, the rows as readers get them, and the grid read back.
import { wasm, layout, ROWS, COLS, CELLS } from './program.js';
import { showRow, words } from './reading.js';

export { words };

export let screenEl = null, cursorEl = null, againEl = null;
let rowsEl = null, readingEl = null;
var rowEls = [], readingRows = [], rowFg = [], rowBg = [];

// A row's height in device pixels and a cell's width in CSS pixels, as this browser lays
// the font out: the layout sets them.
// The grid's row in device pixels and its cell in CSS pixels, with the device pixel ratio
// they were fitted for: until the next fit (a window moved to another screen, a zoom) the
// cursor is laid out as the rows still are, not by the ratio of the moment.
export const cell = { rowPx: 16, cellCss: 9.6, dpr: 1 };
export let cursorAt = { row: 0, col: 0, pen: -1 };
export const rowText = [];  // each row's characters, as last drawn
// Whether the reading view stands for the grid, and its text's size (CSS px): as the
// layout asks, or smaller down to `leastPx` where a zoom leaves too little room.
export const shown = { reading: false, readingPx: 16, leastPx: 16 };
export let changedRows = 0; // the rows the last drawing changed, bit r-1 for row r

// The grid's rows, and the paragraphs that stand in for them for readers.
export function initView() {
  screenEl = document.getElementById('screen');
  rowsEl = document.getElementById('rows');
  cursorEl = document.getElementById('cursor');
  againEl = document.getElementById('again');
  for (var r = 0; r < ROWS; r++) {
    var row = document.createElement('div');
    row.className = 'row';
    rowsEl.appendChild(row);
    rowEls.push(row);
  }
  // The grid as a reader walks it: each row that holds words, without its padding and
  // with its rules left out. The drawn rows are hidden from readers; these stand in, and
  // in a small window they are what is shown (reading.js).
  readingEl = document.getElementById('reading');
  for (r = 0; r < ROWS; r++) {
    var para = document.createElement('p');
    para.hidden = true;
    readingEl.appendChild(para);
    readingRows.push(para);
  }
}

// Redraws the rows the snapshot marks as changed: one span per run of one colour pair.
export function render() {
  var p = wasm._glx_snapshot(), at = layout;
  var int = function (offset) { return wasm.HEAP32[(p + offset) >> 2]; };
  var ch = wasm.HEAPU16.subarray((p + at.ch) >> 1, ((p + at.ch) >> 1) + CELLS);
  var fg = wasm.HEAPU8.subarray(p + at.fg, p + at.fg + CELLS);
  var bg = wasm.HEAPU8.subarray(p + at.bg, p + at.bg + CELLS);
  var changed = int(at.changed_rows), ended = int(at.ended);
  changedRows = changed;
  for (var r = 0; r < ROWS; r++) {
    if (!(changed & (1 << r))) continue;
    var spans = [], start = r * COLS, end = start + COLS;
    rowText[r] = String.fromCharCode.apply(null, ch.subarray(start, end));
    rowFg[r] = fg.slice(start, end);
    rowBg[r] = bg.slice(start, end);
    for (var i = start; i < end;) {
      var j = i + 1;
      while (j < end && fg[j] === fg[i] && bg[j] === bg[i]) j++;
      var span = document.createElement('span');
      span.className = 'f' + fg[i] + ' b' + bg[i];
      span.textContent = String.fromCharCode.apply(null, ch.subarray(i, j));
      spans.push(span);
      i = j;
    }
    rowEls[r].replaceChildren.apply(rowEls[r], spans);
  }
  // a row's gap above it follows the row before
  var touched = changed | (changed << 1);
  for (r = 0; r < ROWS; r++) if (touched & (1 << r)) showReadingRow(r);
  if (changed & 1) {  // the reading view's ground: the screen's, as its first cell has it
    readingEl.classList.remove('b' + readingEl.dataset.ground);
    readingEl.dataset.ground = bg[0];
    readingEl.classList.add('b' + bg[0]);
  }
  placeCursor(int(at.cursor_row), int(at.cursor_col), int(at.cursor_visible) !== 0, int(at.pen));
  keepInView();
  againEl.hidden = ended === 0;
  if (ended !== 0) document.getElementById('restart').focus();
}

// The cursor is a bar over the bottom of its cell in the pen's colour; it blinks for a
// while after each key (blink.js).
export function placeCursor(row, col, visible, pen) {
  var was = cursorAt, moved = row !== was.row || col !== was.col || visible === cursorEl.hidden;
  cursorEl.hidden = !visible;
  cursorEl.dataset.row = row;
  cursorEl.dataset.col = col;
  if (pen !== cursorAt.pen) cursorEl.className = 'c' + pen;
  cursorAt = { row: row, col: col, pen: pen };
  if (moved) {  // the reading view's caret goes with it
    if (was.row) showReadingRow(was.row - 1);
    showReadingRow(row - 1);
  }
  var dpr = cell.dpr;
  var height = Math.max(1, Math.round(cell.rowPx * 2 / 16));
  var top = (row - 1) * cell.rowPx + Math.round(cell.rowPx * 13 / 16);
  cursorEl.style.transform = 'translate(' + (col - 1) * cell.cellCss + 'px,' + top / dpr + 'px)';
  cursorEl.style.width = cell.cellCss + 'px';
  cursorEl.style.height = height / dpr + 'px';
}

// Where the grid pans, the cursor's cell stays in its box, with the start of its row and
// the rows above it (the question) as far as the box allows. The reading view shows its
// end at a question (the question last, above the keypad) and its start otherwise (a
// conclusion, the title: read from the top).
export function keepInView() {
  if (shown.reading) {
    sizeReading();
    screenEl.scrollLeft = 0;
    screenEl.scrollTop = cursorEl.hidden ? 0 : screenEl.scrollHeight;
    return;
  }
  if (!screenEl.classList.contains('pans')) return;
  var rowCss = cell.rowPx / cell.dpr;
  var left = 0, top = 0;
  if (!cursorEl.hidden) {
    var x = (cursorAt.col + 1) * cell.cellCss, y = (cursorAt.row + 1) * rowCss;
    left = Math.max(0, x - screenEl.clientWidth);
    top = Math.max(0, Math.min(y, ROWS * rowCss) - screenEl.clientHeight);
  }
  screenEl.scrollLeft = left;
  screenEl.scrollTop = top;
}

// Zoomed in far, the screen's words keep to the box where the text may shrink (never below
// its size before the zoom): the consultation, its answers with its question, in view.
function sizeReading() {
  var px = shown.readingPx;
  screenEl.style.fontSize = px + 'px';
  for (var i = 0; i < 3 && px > shown.leastPx &&
                  screenEl.scrollHeight > screenEl.clientHeight + 1; i++) {
    px = Math.max(shown.leastPx, px * 0.97 * screenEl.clientHeight / screenEl.scrollHeight);
    screenEl.style.fontSize = px + 'px';
  }
}

// A row as readers get it and the reading view shows it: its words, in its colours, with
// the caret in the cursor's row.
function showReadingRow(r) {
  if (r < 0 || r >= ROWS || rowText[r] === undefined) return;
  var col = !cursorEl.hidden && cursorAt.row === r + 1 ? cursorAt.col - 1 : -1;
  showRow(readingRows[r], rowText[r], rowFg[r], rowBg[r], col, r > 0 && !words(rowText[r - 1]));
}

// The cell the cursor stands in, from 0.
export function cursorCell() { return (cursorAt.row - 1) * COLS + cursorAt.col - 1; }

// What the grid shows, read back from the page itself: rows and columns from 1.
export function readScreen() {
  var text = [], fgs = [], bgs = [];
  rowEls.forEach(function (row) {
    var t = '', f = [], b = [];
    Array.prototype.forEach.call(row.children, function (span) {
      var m = /^f(\d+) b(\d+)$/.exec(span.className);
      var s = span.textContent;
      t += s;
      for (var k = 0; k < s.length; k++) { f.push(+m[1]); b.push(+m[2]); }
    });
    text.push(t); fgs.push(f); bgs.push(b);
  });
  return {
    text: text, fg: fgs, bg: bgs,
    cursor: { row: +cursorEl.dataset.row, col: +cursorEl.dataset.col, visible: !cursorEl.hidden }
  };
}
