// The screen's size: the largest 80 × 25 box of whole device-pixel rows that fits beside the controls, a box that pans, or the reading view where 80 columns are not read.
import { wasm, ROWS, COLS } from './program.js';
import { screenEl, cursorEl, againEl, cell, cursorAt, placeCursor, keepInView, shown } from './view.js';
import { folding, fold, initFolding } from './reading.js';
import { rememberedRatio, rememberRatio } from './ratios.js';

// The row height to the font size; the smallest font the grid takes (CSS px) before it
// pans rather than shrinks further.
export var ROW_TO_FONT = 1.2, LEAST_FONT_PX = 12;
// Where 80 columns across the window's width would be smaller than this (CSS px; 626 px
// wide, 80 cells of 0.602 em, and 1050 px beside a touch screen's keypad, as page.css
// foresees it before the script) they are not read: the reading view stands for the grid,
// its text no smaller than READING_PX.
export var READABLE_GRID_PX = 13, READING_PX = 16;

let rowsEl = null, controlsEl = null, keypadEl = null, mainEl = null, probeEl = null;
let hintEl = null;
// The grid's text (CSS px) as last laid out unzoomed: the size a zoom never goes below. The
// estimate from the window alone misses what a small window's style does to the toolbar.
let unzoomedFontPx = 0;

// The grid's size: the largest 80 x 25 box that fits beside the controls (and the keypad,
// which goes beside the grid in landscape and under it otherwise), its rows a whole number
// of device pixels high so that the cells of one row meet those of the next without a
// seam. The width comes from the font's advance as this browser lays it out (some engines
// round each glyph to whole pixels). Where that box would make the text smaller than
// LEAST_FONT_PX the grid keeps the larger text and its box pans (keepInView keeps the
// cursor's part of it in sight). Where the window's width holds no 80 readable columns
// (a phone), or a zoom asks for more than the box holds, the reading view stands for the
// grid, and the grid is there at the switch, panning.
export function initLayout() {
  rowsEl = document.getElementById('rows');
  controlsEl = document.getElementById('controls');
  keypadEl = document.getElementById('keypad');
  mainEl = document.getElementById('glx');
  hintEl = document.getElementById('grid-hint');
  initFolding(function () { fit(); });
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
  // The style sheet's size for the box before any script (page.css, #screen:not([style]))
  // gives way to the fit's own: it would stand in the measurements below.
  // (a custom property, through the CSSOM, which the page's CSP allows where an attribute
  // is not: it changes nothing of the layout but that)
  if (!screenEl.hasAttribute('style')) screenEl.style.setProperty('--fitted', '1');
  var dpr = window.devicePixelRatio || 1;
  var beside = !keypadEl.hidden && window.innerWidth > window.innerHeight;
  mainEl.classList.toggle('beside', beside);
  // Measured with the toolbar unfolded, as the grid is laid out.
  showSmall(false, false);
  var keypadW = beside ? keypadEl.offsetWidth : 0;
  var pageWidth = document.documentElement.clientWidth;
  var width = Math.max(1, pageWidth - keypadW);
  var spare = spareHeight(beside);
  var height = Math.max(1, window.innerHeight - spare);
  var perFontPx = advanceAt(100) / 100;
  // The largest row (device pixels) for a box of width x height CSS pixels.
  var exactly = function (w, h) {
    return Math.min(h * dpr / ROWS, w * dpr * ROW_TO_FONT / (COLS * perFontPx));
  };
  var largest = function (w, h) { return Math.floor(exactly(w, h)); };
  var fits = largest(width, height);
  var least = Math.ceil(LEAST_FONT_PX * ROW_TO_FONT * dpr);
  // Zoomed in, the text is to grow by half the zoom's step at least (1.5 times at 200 %),
  // and never to shrink: the text as it was at 100 % (CSS px then), and the row that asks.
  var zoomBy = zoomedBy(dpr);
  var atFirst = zoomBy > 1 ? exactly(width * zoomBy, window.innerHeight * zoomBy -
                                     spareHeight(beside, pageWidth * zoomBy)) : fits;
  var grows = (1 + zoomBy) / 2;
  var zoomWants = zoomBy > 1 ? Math.ceil(atFirst * grows / zoomBy) : 0;
  // (readable across the window's whole width: a scroll bar of the old layout goes with it)
  var small = exactly(Math.max(width, window.innerWidth - keypadW), Infinity) <
              READABLE_GRID_PX * ROW_TO_FONT * dpr || zoomWants > fits;
  if (small && !folding.gridShown) {
    showSmall(true, true);
    var before = zoomBy > 1 ? Math.max(READING_PX, atFirst / dpr / ROW_TO_FONT, unzoomedFontPx)
                            : READING_PX;
    // zoomed in far (beyond 250 %), the text may shrink to keep the screen in the box,
    // down to its size before the zoom
    shown.readingPx = before * grows / zoomBy;
    shown.leastPx = before * (zoomBy > 2.5 ? 1 : grows) / zoomBy;
    fitReading();
  } else {
    if (small) {  // the grid asked for in a small window: the toolbar stays folded
      showSmall(true, false);
      spare = spareHeight(beside);
      height = Math.max(1, window.innerHeight - spare);
      fits = largest(width, height);
    }
    fitGrid(Math.max(fits, least, zoomWants), fits, least, width, height, dpr);
    if (zoomBy <= 1 && !small) unzoomedFontPx = cell.rowPx / dpr / ROW_TO_FONT;
  }
  fold(small, true);
  // The old layout's scroll bar, gone with it, left the page wider than measured.
  if (again !== true && document.documentElement.clientWidth !== pageWidth) fit(true);
}

// The height the rows under and over the screen take (the keypad and "Начать снова"
// stand beside it in landscape); with `pageWidth`, as the toolbar wraps in a page that
// wide (the page before a zoom).
function spareHeight(beside, pageWidth) {
  if (pageWidth) controlsEl.style.width = pageWidth + 'px';
  var toolbar = controlsEl.offsetHeight;
  controlsEl.style.width = '';
  return toolbar + hintEl.offsetHeight +
         (keypadEl.hidden || beside ? 0 : keypadEl.offsetHeight) +
         (againEl.hidden || beside ? 0 : againEl.offsetHeight);
}

// A small window: the toolbar folded into "Меню", and the reading view or the grid with
// the hint that it pans.
function showSmall(small, reading) {
  mainEl.classList.toggle('small', small);
  mainEl.classList.toggle('reads', reading);
  hintEl.hidden = !small || reading;
  fold(small);
  shown.reading = reading;
}

// The reading view fills what the toolbar and the keypad leave (the style sheet lays it
// out); keepInView sets its text's size.
function fitReading() {
  screenEl.classList.remove('pans');
  screenEl.style.width = '';
  screenEl.style.height = '';
  keepInView();
}

// The grid's rows of `wanted` device pixels, whole in layout units, in a box no larger
// than width x height; where the rows are larger than fit, the box pans.
function fitGrid(wanted, fits, least, width, height, dpr) {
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
  cell.dpr = dpr;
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
}

// How far the page is zoomed in, the larger of two signs. The device pixel ratio grows
// with a zoom while the window keeps its size in device pixels (a change of both, a window
// moved to another screen or a device emulated, starts afresh). And the window's own size
// in screen pixels against the page's in CSS pixels: all a zoom set before the load and
// WebKit's zoom (it keeps the ratio) show; read afresh whenever the window's size changes,
// and while it keeps it, a change of the page's two sides alike, to the pixel, is a zoom
// (one side alone, or the two unalike, is an emulated device).
// Where a browser scales the window's sizes and the screen's with the ratio (Firefox), a
// page loaded zoomed sees neither sign: the ratio a zoom seen while the page was open
// showed unzoomed, kept for the screen (ratios.js), tells it at the next start, where
// the window tells none and it is larger (a screen whose own ratio grew since, as an
// operating system's scaling changed, is taken for a zoom: the text only grows).
var zoom = { byDpr: 1, dpr: 0, w: 0, h: 0, sw: 0, sh: 0,
             byWindow: 0, iw: 0, ih: 0, ow: 0, oh: 0, wdpr: 0 };
function zoomedBy(dpr) {
  var same = function (a, b) { return Math.abs(a - b) <= Math.max(2, b * 0.02); };
  var w = window.innerWidth * dpr, h = window.innerHeight * dpr;
  var fresh = false;
  if (dpr !== zoom.dpr) {
    if (zoom.dpr && same(w, zoom.w) && same(h, zoom.h)) {
      if (zoom.byWindow <= 1) rememberRatio(zoom.sw, zoom.sh, screenRounding(zoom.dpr), zoom.dpr / zoom.byDpr);
      zoom.byDpr *= dpr / zoom.dpr;
    } else {
      zoom.byDpr = 1;
      fresh = true;
    }
    zoom.dpr = dpr;
  }
  zoom.w = w;
  zoom.h = h;
  zoom.sw = window.screen.width * dpr;
  zoom.sh = window.screen.height * dpr;
  var iw = window.innerWidth, ih = window.innerHeight, ow = window.outerWidth, oh = window.outerHeight;
  if (!zoom.byWindow || !same(ow, zoom.ow) || !same(oh, zoom.oh)) {
    zoom.byWindow = windowZoom(ow, oh, iw, ih);
  } else if ((iw !== zoom.iw || ih !== zoom.ih) && dpr === zoom.wdpr) {
    // (where the ratio moved, the ratio tells the zoom)
    var byW = zoom.iw / iw, byH = zoom.ih / ih;
    if (Math.abs(byW - byH) <= byW * (1 / iw + 1 / ih)) zoom.byWindow *= byW;
  }
  if (fresh && zoom.byWindow <= 1)
    zoom.byDpr = keptZoom(dpr, rememberedRatio(zoom.sw, zoom.sh, screenRounding(dpr)));
  zoom.wdpr = dpr;
  zoom.iw = iw;
  zoom.ih = ih;
  zoom.ow = ow;
  zoom.oh = oh;
  return Math.max(zoom.byDpr, zoom.byWindow);
}

// The screen's size in device pixels is its size in whole CSS pixels times the ratio: a
// screen is the same to a CSS pixel either way (2 device pixels at least).
function screenRounding(dpr) { return Math.max(2, dpr); }

// The zoom a ratio tells against the screen's unzoomed one (`seen`, 0 where none is kept):
// only a zoom in, a step of 9 % or more (as windowZoom), else none.
export function keptZoom(dpr, seen) {
  var by = seen > 0 ? dpr / seen : 1;
  return by > 1.09 && isFinite(by) ? by : 1;
}

// The zoom a window's outer size (screen pixels) and inner size (CSS pixels) tell: taken
// only where the page, zoomed back, fits the window's width exactly and its height with
// no more than a quarter of it for the browser's bars (an emulated device, smaller than its
// window, mostly tells no zoom); a step under 9 % is none (the browsers' least is 10 %).
export function windowZoom(outerW, outerH, innerW, innerH) {
  var by = outerW / innerW;
  if (!(by > 1.09) || !isFinite(by)) return 1;
  var bars = outerH - innerH * by;
  return bars >= -2 && bars <= outerH / 4 ? by : 1;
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
