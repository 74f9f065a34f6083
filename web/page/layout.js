// The grid's size: the largest 80 × 25 box of whole device-pixel rows that fits beside the controls, or a box that pans where the text would grow too small.
import { wasm, ROWS, COLS } from './program.js';
import { screenEl, cursorEl, againEl, cell, cursorAt, placeCursor, keepInView } from './view.js';

// The row height to the font size; the smallest font the grid takes (CSS px) before it
// pans rather than shrinks further.
var ROW_TO_FONT = 1.2, LEAST_FONT_PX = 12;

let rowsEl = null, controlsEl = null, keypadEl = null, mainEl = null, probeEl = null;

// The grid's size: the largest 80 x 25 box that fits beside the controls (and the keypad,
// which goes beside the grid in landscape and under it otherwise), its rows a whole number
// of device pixels high so that the cells of one row meet those of the next without a
// seam. The width comes from the font's advance as this browser lays it out (some engines
// round each glyph to whole pixels). Where that box would make the text smaller than
// LEAST_FONT_PX, or smaller than it was before the page was zoomed in, the grid keeps the
// larger text and its box pans (keepInView keeps the cursor's part of it in sight).
export function initLayout() {
  rowsEl = document.getElementById('rows');
  controlsEl = document.getElementById('controls');
  keypadEl = document.getElementById('keypad');
  mainEl = document.getElementById('glx');
  probeEl = document.createElement('span');
  probeEl.className = 'probe';
  probeEl.setAttribute('aria-hidden', 'true');
  probeEl.textContent = '\u2500\u0416\u0448M0 W\u2592'.repeat(COLS / 8);  // a row's worth
  screenEl.appendChild(probeEl);
}

// The rows under the screen change height as they wrap, show or go ("Начать снова", the
// keypad, a long status): the screen is fitted again each time, so that every button
// stays inside the window. The keypad shows on a touch screen or with ?keypad=1.
export function holdLayout() {
  if (window.ResizeObserver) {
    var refit = new ResizeObserver(function () { fit(); });
    [controlsEl, keypadEl, againEl].forEach(function (el) { refit.observe(el); });
  }
  var wantKeypad = /(?:^|[?&])keypad=1(?:&|$)/.test(location.search) ||
                   (window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
  keypadEl.hidden = !wantKeypad;
  window.addEventListener('resize', fit);
  fit();
}

// A cell's width in CSS pixels at a font size.
function advanceAt(fontPx) {
  probeEl.style.fontSize = fontPx + 'px';
  return probeEl.getBoundingClientRect().width / COLS;
}

export function fit(again) {
  var dpr = window.devicePixelRatio || 1;
  var beside = !keypadEl.hidden && window.innerWidth > window.innerHeight;
  mainEl.classList.toggle('beside', beside);
  var keypadW = beside ? keypadEl.offsetWidth : 0;
  var spare = controlsEl.offsetHeight + (keypadEl.hidden || beside ? 0 : keypadEl.offsetHeight) +
              (againEl.hidden || beside ? 0 : againEl.offsetHeight);
  var pageWidth = document.documentElement.clientWidth;
  var width = Math.max(1, pageWidth - keypadW);
  var height = Math.max(1, window.innerHeight - spare);
  var perFontPx = advanceAt(100) / 100;
  // The largest row (device pixels) for a box of width x height CSS pixels.
  var largest = function (w, h) {
    return Math.floor(Math.min(h * dpr / ROWS, w * dpr * ROW_TO_FONT / (COLS * perFontPx)));
  };
  var fits = largest(width, height);
  var least = Math.ceil(LEAST_FONT_PX * ROW_TO_FONT * dpr);
  var zoomBy = zoomedBy(dpr);
  var wanted = Math.max(fits, least, zoomBy > 1 ?
                        largest(width * zoomBy, height * zoomBy + spare * (zoomBy - 1)) : 0);
  var row = wholeLayoutRow(wanted, dpr, wanted === fits ? 0 : least);
  var cellW = advanceAt(row / dpr / ROW_TO_FONT);
  // Rounded advances may make the measured row wider than the estimate: a row less.
  while (wanted === fits && row > least && cellW * COLS > width + 0.01) {
    var next = wholeLayoutRow(row - 1, dpr, least);
    if (next >= row) break;
    row = next;
    cellW = advanceAt(row / dpr / ROW_TO_FONT);
  }
  cell.rowPx = row;
  cell.cellCss = cellW;
  var rowCss = cell.rowPx / dpr;
  screenEl.style.setProperty('--row', rowCss + 'px');
  screenEl.style.fontSize = rowCss / ROW_TO_FONT + 'px';
  rowsEl.style.width = cellW * COLS + 'px';
  rowsEl.style.height = rowCss * ROWS + 'px';
  screenEl.style.width = Math.min(cellW * COLS, width) + 'px';
  screenEl.style.height = Math.min(rowCss * ROWS, height) + 'px';
  screenEl.classList.toggle('pans', cellW * COLS > width + 0.01 || rowCss * ROWS > height + 0.01);
  if (wasm) {
    placeCursor(cursorAt.row, cursorAt.col, !cursorEl.hidden, cursorAt.pen);
    keepInView();
  }
  // The old layout's scroll bar, gone with it, left the page wider than measured.
  if (again !== true && document.documentElement.clientWidth !== pageWidth) fit(true);
}

// How far the page is zoomed in since it was first laid out on this screen: zoom changes
// the device pixel ratio while the window keeps its size in device pixels; a change of
// both (a window moved to another screen, a device emulated) starts afresh.
var zoom = { by: 1, dpr: 0, w: 0, h: 0 };
function zoomedBy(dpr) {
  var w = window.innerWidth * dpr, h = window.innerHeight * dpr;
  if (dpr !== zoom.dpr) {
    var same = function (a, b) { return Math.abs(a - b) <= Math.max(2, b * 0.02); };
    zoom.by = zoom.dpr && same(w, zoom.w) && same(h, zoom.h) ? zoom.by * dpr / zoom.dpr : 1;
    zoom.dpr = dpr;
  }
  zoom.w = w;
  zoom.h = h;
  return zoom.by;
}

// Layout positions are held in 1/64 CSS pixel, so a row is a whole number of device
// pixels only when its height in CSS pixels is such a multiple too; the highest row no
// higher than `most` that is, or `most` when the scale allows none close by. With `least`,
// none lower than that: the lowest such row from `least` up instead.
export function wholeLayoutRow(most, dpr, least) {
  var whole = function (r) {
    var units = r / dpr * 64;
    return Math.abs(units - Math.round(units)) < 1e-6;
  };
  var floor = Math.max(7, most - 64, least || 0);
  for (var r = most; r >= floor; r--) if (whole(r)) return r;
  if (least) for (r = Math.max(most, least); r < least + 64; r++) if (whole(r)) return r;
  return Math.max(most, least || 0);
}
