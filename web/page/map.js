// The section's decision map over the page (F4, "Схема"): this consultation's way drawn apart, the node it stands at, the conclusions still reachable; panned and zoomed by pointer, touch, wheel and buttons; printed after the sheet when asked.
import { wasm } from './program.js';
import { screenEl } from './view.js';
import { printRecord } from './sheet.js';

var dialogEl = null, viewEl = null, titleEl = null, noteEl = null, listHeadEl = null, listEl = null;
var svgEl = null;      // the map shown
var whole = null;      // its own viewBox: the whole map
var maps = {};         // each section's map, fetched once when first asked for
var view = { x: 0, y: 0, k: 1 };  // the viewBox's corner, and its units a CSS pixel
var pointers = new Map();         // the pointers down on the map, by id
var printing = null;   // the map's page of the sheet while it is printed
var READABLE = 0.8;    // units a pixel the map opens at, where the whole of it is smaller

// The way as the program gives it (glx_map_way): one line each, fields split by tabs.
export function readWay(text) {
  var way = { section: '', at: '', ids: [], shown: [], reachable: [] };
  text.split('\n').forEach(function (line) {
    var f = line.split('\t');
    if (f[0] === 'section' || f[0] === 'at') way[f[0]] = f[1];
    else if (f[0] === 'node') way.ids.push(f[1]);
    else if (f[0] === 'arrow') way.ids.push(f[1] + '-' + f[2]);  // the maps' arrow ids
    else if (f[0] === 'shown' || f[0] === 'reachable') way[f[0]].push({ node: f[1], text: f[2] });
  });
  return way;
}

export function initMap() {
  dialogEl = document.getElementById('map');
  viewEl = document.getElementById('map-view');
  titleEl = document.getElementById('map-title');
  noteEl = document.getElementById('map-note');
  listHeadEl = document.getElementById('map-list-head');
  listEl = document.getElementById('map-list');
  var on = function (id, action) { document.getElementById(id).addEventListener('click', action); };
  on('map-open', showMap);
  on('map-in', function () { zoomCentre(1.5); });
  on('map-out', function () { zoomCentre(1 / 1.5); });
  on('map-whole', fitWhole);
  on('map-print', printWithMap);
  on('map-close', function () { dialogEl.close(); });
  dialogEl.addEventListener('close', function () { screenEl.focus({ preventScroll: true }); });
  // While the map is open the keyboard is its own: no key reaches the program.
  document.addEventListener('keydown', function (e) {
    if (!dialogEl.open) return;
    e.stopPropagation();
    var step = 40 * view.k, moves = { ArrowLeft: [-step, 0], ArrowRight: [step, 0],
                                      ArrowUp: [0, -step], ArrowDown: [0, step] };
    if (moves[e.key]) { view.x += moves[e.key][0]; view.y += moves[e.key][1]; place(); }
    else if (e.key === '+' || e.key === '=') zoomCentre(1.5);
    else if (e.key === '-') zoomCentre(1 / 1.5);
    else return;
    e.preventDefault();
  }, true);
  initPanZoom();
  // The browser's print of the sheet puts the map's page last, after the sheet it builds.
  window.addEventListener('beforeprint', function () { if (printing) document.body.appendChild(printing); });
  window.addEventListener('resize', function () { if (svgEl && dialogEl.open) place(); });
}

// The map of the consultation under way or last ended, its way drawn apart.
export function showMap() {
  if (!wasm || dialogEl.open) return;
  var way = readWay(wasm.UTF8ToString(wasm._glx_map_way()));
  dialogEl.showModal();
  svgEl = null;
  viewEl.replaceChildren();
  listEl.replaceChildren();
  listHeadEl.hidden = true;
  if (!way.section) {
    titleEl.textContent = 'Схема консультации';
    noteEl.textContent = 'Консультации ещё не было: схема раздела откроется с его первым вопросом.';
    return;
  }
  titleEl.textContent = 'Схема раздела ' + way.section;
  noteEl.textContent = 'Загрузка схемы…';
  load(way.section).then(function (text) {
    if (dialogEl.open) draw(text, way);
  }, function () {
    noteEl.textContent = 'Схема не загрузилась: откройте страницу с сайта, а не из файла.';
  });
}

function load(prefix) {
  if (!maps[prefix]) {
    maps[prefix] = fetch('maps/' + prefix + '.svg').then(function (r) {
      if (!r.ok) throw new Error(r.status);
      return r.text();
    });
    maps[prefix].catch(function () { delete maps[prefix]; });
  }
  return maps[prefix];
}

function draw(text, way) {
  var doc = new DOMParser().parseFromString(text, 'image/svg+xml');
  svgEl = document.importNode(doc.documentElement, true);
  var box = svgEl.viewBox.baseVal;
  whole = { x: box.x, y: box.y, w: box.width, h: box.height };
  svgEl.removeAttribute('width');
  svgEl.removeAttribute('height');
  svgEl.setAttribute('preserveAspectRatio', 'xMinYMin meet');
  var cluster = svgEl.querySelector('.cluster text');
  var title = cluster ? cluster.textContent : way.section;
  titleEl.textContent = 'Схема: ' + title;
  svgEl.setAttribute('role', 'img');
  svgEl.setAttribute('aria-label', 'Схема раздела «' + title + '»; путь консультации выделен, ' +
                     'узел ' + way.at + ' — где она сейчас');
  var on = {};
  way.ids.forEach(function (id) { on[id] = true; });
  Array.prototype.forEach.call(svgEl.querySelectorAll('g.node, g.edge'), function (g) {
    g.classList.toggle('way', !!on[g.id]);
    g.classList.toggle('at', g.id === way.at);
  });
  viewEl.replaceChildren(svgEl);
  noteEl.textContent = 'Путь этой консультации выделен красным, ' + way.at + ' — где она сейчас.';
  noteEl.dataset.hint = ' Двигайте схему пальцем или мышью, масштаб — колесом, щипком или кнопками.';
  noteEl.append(noteEl.dataset.hint);
  var list = way.reachable.length ? way.reachable : way.shown;
  listHeadEl.textContent = way.reachable.length ? 'Ещё возможные заключения:' :
                           list.length ? 'Заключения этой консультации:' : 'Заключения нет.';
  listHeadEl.hidden = false;
  listEl.replaceChildren.apply(listEl, list.map(function (c) {
    var li = document.createElement('li');
    li.textContent = c.node + ': ' + c.text;
    return li;
  }));
  openAt(svgEl.getElementById(way.at));
}

// Readable, the node it stands at in the middle; the whole map where it is smaller.
function openAt(atEl) {
  fitWhole();
  if (view.k <= READABLE || !atEl) return;
  var r = atEl.getBoundingClientRect(), s = svgEl.getBoundingClientRect();
  var cx = view.x + (r.left + r.width / 2 - s.left) * view.k;
  var cy = view.y + (r.top + r.height / 2 - s.top) * view.k;
  view.k = READABLE;
  view.x = cx - viewEl.clientWidth * view.k / 2;
  view.y = cy - viewEl.clientHeight * view.k / 2;
  place();
}

function fitWhole() {
  if (!svgEl) return;
  var w = viewEl.clientWidth || 1, h = viewEl.clientHeight || 1;
  view.k = Math.max(whole.w / w, whole.h / h);
  view.x = whole.x + whole.w / 2 - w * view.k / 2;
  view.y = whole.y + whole.h / 2 - h * view.k / 2;
  place();
}

function place() {
  if (!svgEl) return;
  svgEl.setAttribute('viewBox', [view.x, view.y, viewEl.clientWidth * view.k,
                                 viewEl.clientHeight * view.k].join(' '));
}

// Larger by `factor`, the point `px`, `py` (CSS pixels in the view) staying where it is.
function zoomAt(factor, px, py) {
  if (!svgEl) return;
  var fit = Math.max(whole.w / (viewEl.clientWidth || 1), whole.h / (viewEl.clientHeight || 1));
  var k = Math.min(Math.max(view.k / factor, 0.15), Math.max(fit, READABLE) * 1.5);
  view.x += px * (view.k - k);
  view.y += py * (view.k - k);
  view.k = k;
  place();
}

function zoomCentre(factor) { zoomAt(factor, viewEl.clientWidth / 2, viewEl.clientHeight / 2); }

// The pointers down on the map: their middle and their spread, in CSS pixels of the view.
function spread() {
  var r = viewEl.getBoundingClientRect(), xs = [], ys = [];
  pointers.forEach(function (p) { xs.push(p.x - r.left); ys.push(p.y - r.top); });
  var mean = function (a) { return a.reduce(function (s, v) { return s + v; }, 0) / a.length; };
  var x = mean(xs), y = mean(ys);
  var d = xs.length > 1 ? Math.hypot(xs[0] - xs[1], ys[0] - ys[1]) : 0;
  return { x: x, y: y, d: d };
}

// One finger or the mouse drags the map, two fingers pinch it; the wheel zooms at the pointer.
function initPanZoom() {
  viewEl.addEventListener('pointerdown', function (e) {
    viewEl.setPointerCapture(e.pointerId);
    pointers.set(e.pointerId, { x: e.clientX, y: e.clientY });
  });
  viewEl.addEventListener('pointermove', function (e) {
    if (!pointers.has(e.pointerId)) return;
    var before = spread();
    pointers.set(e.pointerId, { x: e.clientX, y: e.clientY });
    var after = spread();
    view.x -= (after.x - before.x) * view.k;
    view.y -= (after.y - before.y) * view.k;
    if (before.d > 0 && after.d > 0) zoomAt(after.d / before.d, after.x, after.y);
    else place();
  });
  var up = function (e) { pointers.delete(e.pointerId); };
  viewEl.addEventListener('pointerup', up);
  viewEl.addEventListener('pointercancel', up);
  viewEl.addEventListener('wheel', function (e) {
    e.preventDefault();
    var r = viewEl.getBoundingClientRect();
    zoomAt(Math.exp(-e.deltaY * (e.deltaMode ? 0.05 : 0.002)), e.clientX - r.left, e.clientY - r.top);
  }, { passive: false });
}

// The sheet printed with the map as its last page: the whole map, its way drawn apart, and
// the conclusions listed under it. The copy has no ids, which the map on the page keeps.
function printWithMap() {
  if (!svgEl) return;
  var page = document.createElement('section');
  page.id = 'map-sheet';
  var head = document.createElement('h2');
  head.textContent = titleEl.textContent;
  var copy = svgEl.cloneNode(true);
  copy.removeAttribute('aria-label');
  copy.setAttribute('aria-hidden', 'true');
  copy.setAttribute('viewBox', [whole.x, whole.y, whole.w, whole.h].join(' '));
  copy.setAttribute('preserveAspectRatio', 'xMidYMin meet');
  var note = document.createElement('p');
  note.textContent = noteEl.textContent.replace(noteEl.dataset.hint, '');  // no hint on paper
  page.append(head, copy, note, listHeadEl.cloneNode(true), listEl.cloneNode(true));
  Array.prototype.forEach.call(page.querySelectorAll('[id]'), function (el) { el.removeAttribute('id'); });
  page.id = 'map-sheet';
  printing = page;
  dialogEl.close();
  document.body.classList.add('print-map');
  printRecord(function () {
    document.body.classList.remove('print-map');
    page.remove();
    printing = null;
  });
  // a browser that prints at once, with no print dialog, still has the page to print
  if (printing) document.body.appendChild(printing);
}
