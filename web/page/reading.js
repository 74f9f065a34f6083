// The reading view of a small window: each row of the screen as its words in the grid's colours, with the caret where the cursor stands; the folded toolbar and the switch to the grid.

// Box-drawing characters (rules, frames) are no words: they read as a gap.
var RULES = /[\u2500-\u259f]/;

// A row's words in runs of one colour pair: the row's characters with its rules read as
// spaces, every gap of spaces one space, none at either end. `caret` is the number of
// characters before the cell at `col` (from 0; -1 for none), `centred` whether the row
// stands centred on the grid (a heading, a conclusion), which the reading view keeps.
export function readingRuns(text, fg, bg, col) {
  text = text || '';
  var runs = [], caret = -1, length = 0, gapAt = -1, seen = false;
  var lead = -1, trail = 0;
  for (var i = 0; i < text.length; i++) {
    if (i === col) caret = length + (gapAt >= 0 && seen ? 1 : 0);
    var ch = text[i];
    if (ch === ' ' || RULES.test(ch)) {
      if (gapAt < 0) gapAt = i;
      trail++;
      continue;
    }
    if (lead < 0) lead = i;
    trail = 0;
    if (gapAt >= 0 && seen) add(' ', gapAt);
    gapAt = -1;
    seen = true;
    add(ch, i);
  }
  if (col >= text.length || caret > length) caret = col >= 0 ? length : -1;
  return { runs: runs, caret: caret, centred: lead >= 4 && Math.abs(lead - trail) <= 4 };

  function add(ch, at) {
    var f = fg ? fg[at] : 7, b = bg ? bg[at] : 0, last = runs[runs.length - 1];
    if (last && last.fg === f && last.bg === b) last.text += ch;
    else runs.push({ text: ch, fg: f, bg: b });
    length++;
  }
}

// A row's words as one string: what readers hear and the reading view shows.
export function words(text) {
  return readingRuns(text).runs.map(function (run) { return run.text; }).join('');
}

// Fills a reading paragraph with a row's runs, the caret an empty mark among them (no
// break either side of it). Empty rows are hidden; a row after an empty one keeps a gap
// above it, as the grid's blocks do.
export function showRow(para, text, fg, bg, col, afterGap) {
  var row = readingRuns(text, fg, bg, col), nodes = [], at = 0;
  row.runs.forEach(function (run) {
    var cut = row.caret >= at && row.caret < at + run.text.length ? row.caret - at : -1;
    if (cut > 0) nodes.push(span(run, run.text.slice(0, cut)));
    if (cut >= 0) nodes.push(caretMark());
    nodes.push(span(run, cut >= 0 ? run.text.slice(cut) : run.text));
    at += run.text.length;
  });
  if (row.caret >= 0 && row.caret === at) nodes.push(caretMark());
  para.replaceChildren.apply(para, nodes);
  para.hidden = at === 0;
  // the row's own background around its words, as its padding is on the grid
  para.className = 'b' + (bg ? bg[0] : 0) + (row.centred ? ' centred' : '') + (afterGap ? ' gap' : '');
}

function span(run, text) {
  var el = document.createElement('span');
  el.className = 'f' + run.fg + ' b' + run.bg;
  el.textContent = text;
  return el;
}

function caretMark() {
  var el = document.createElement('span');
  el.className = 'caret';
  return el;
}

// The toolbar folded into "Меню" and the switch between the reading view and the grid:
// `onSwitch` lays the page out again.
export const folding = { gridShown: false };
var controlsEl = null, menuEl = null, switchEl = null;

function openMenu(yes) {
  controlsEl.classList.toggle('open', yes);
  menuEl.setAttribute('aria-expanded', String(yes));
}

export function initFolding(onSwitch) {
  controlsEl = document.getElementById('controls');
  menuEl = document.getElementById('menu');
  switchEl = document.getElementById('view-switch');
  menuEl.addEventListener('click', function () { openMenu(!controlsEl.classList.contains('open')); });
  // A command taken from the menu folds it again.
  controlsEl.addEventListener('click', function (e) {
    var b = e.target.closest && e.target.closest('button');
    if (b && b !== menuEl && b !== switchEl) openMenu(false);
  });
  switchEl.addEventListener('click', function () {
    folding.gridShown = !folding.gridShown;
    switchEl.setAttribute('aria-pressed', String(folding.gridShown));
    onSwitch();
  });
}

// The menu's two buttons, there only where the toolbar folds (`small`); a window grown
// out of it closes the menu.
export function fold(small, settled) {
  menuEl.hidden = switchEl.hidden = !small;
  if (settled && !small) openMenu(false);
}
