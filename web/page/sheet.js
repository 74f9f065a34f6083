// The printed sheet: the record as the doctor signs it and files it in the patient's card, printed instead of the page from the button (after its options) and from the browser's own menu alike.
import { wasm, record, version, versionLine } from './program.js';
import { heldText } from './store.js';
import { PROGRAM_CONCLUSION } from './record.js';
import { screenEl } from './view.js';

// The printed sheet: the program and the time printed, lines to fill in by hand for the
// organisation and the patient, then each consultation's record as its text has it, line by
// line (a long line wraps under its own text), its conclusion set apart as the program's
// with the doctor's own diagnosis and code left blank, and the doctor's lines and the
// version at the end. The style sheet prints it instead of the page, on the paper chosen;
// one consultation a sheet makes each a whole sheet of its own, lines and all.
var sheetEl = null;
var optionsEl = null;
var afterPrint = null;  // what happens once the print dialog closes
var unasked = null;     // and what, when the options are cancelled

export function initSheet() {
  // The browser's own print prints the sheet too, with the options last chosen. A print is
  // never taken as keeping the record: a browser does not tell a print made from one cancelled.
  window.addEventListener('beforeprint', buildSheet);
  window.addEventListener('afterprint', function () {
    var then = afterPrint;
    afterPrint = null;
    if (then) then();
  });
  optionsEl = document.getElementById('print-options');
  optionsEl.querySelector('[data-choice="print"]').addEventListener('click', function () {
    optionsEl.close('print');
  });
  optionsEl.querySelector('[data-choice="cancel"]').addEventListener('click', function () {
    optionsEl.close('cancel');
  });
  // Esc closes it as Cancel does.
  optionsEl.addEventListener('close', function () {
    screenEl.focus({ preventScroll: true });  // the keyboard back to the program, not the button
    var cancelled = unasked;
    unasked = null;
    if (optionsEl.returnValue === 'print') {
      buildSheet();
      window.print();
    } else {
      afterPrint = null;
      if (cancelled) cancelled();
    }
  });
  // While the options are open, the keyboard is theirs: no key reaches the program.
  document.addEventListener('keydown', function (e) {
    if (optionsEl.open) e.stopPropagation();
  }, true);
}

// The print's options asked, then the sheet printed; `then`, if given, once the browser's
// print dialog has closed; `cancelled`, if given, when the options were closed unprinted.
// The options stay as last set, for the next print and for the browser's own menu.
export function printRecord(then, cancelled) {
  afterPrint = then || null;
  unasked = cancelled || null;
  optionsEl.returnValue = '';
  optionsEl.showModal();
}

// A wrapped line continues under its text: past its indent and its "12. " (in ch).
export function hangOf(line) {
  var lead = /^( *)(\d+\. )?/.exec(line);
  return lead[1].length + (lead[2] ? lead[2].length : 2);
}

function el(tag, cls, content) {
  var e = document.createElement(tag);
  if (cls) e.className = cls;
  if (content !== undefined) e.textContent = content;
  return e;
}

// A line to fill in by hand: its label, and a rule to the right margin of any paper.
function fill(label) {
  var line = el('p', 'fill');
  if (label) line.appendChild(el('span', 'label', label + ' '));
  line.appendChild(el('span', 'blank', '_'.repeat(120)));
  return line;
}

function recordLine(line) {
  var lineEl = el('div', 'line', line);
  var hang = hangOf(line);
  lineEl.style.paddingLeft = hang + 'ch';
  lineEl.style.textIndent = -hang + 'ch';
  return lineEl;
}

// One consultation: its lines up to the ones that close it, then those under the program's
// heading, with the doctor's diagnosis and its code to be written beside it, kept together.
function consultation(lines) {
  var section = el('section', 'consultation');
  var ends = record.outcome(lines);
  lines.slice(0, ends.from).forEach(function (line) { section.appendChild(recordLine(line)); });
  var ours = el('div', 'conclusion');
  ours.appendChild(el('h2', '', PROGRAM_CONCLUSION));
  lines.slice(ends.from, ends.to).forEach(function (line) { ours.appendChild(recordLine(line)); });
  ours.appendChild(fill('Диагноз врача:'));
  ours.appendChild(fill(''));
  ours.appendChild(fill('Код по МКБ-10:'));
  section.appendChild(ours);
  lines.slice(ends.to).forEach(function (line) { section.appendChild(recordLine(line)); });
  return section;
}

// One sheet: its head and the patient's lines, the consultations, the doctor's lines.
function leaf(groups, printed, versionText) {
  var page = el('article', 'leaf');
  var head = el('header');
  head.appendChild(el('h1', '', 'GLANDIAX ' + (wasm ? version() : '') + ' — протокол консультаций'));
  head.appendChild(el('p', 'printed', 'Напечатано: ' + printed));
  ['Медицинская организация:', 'Пациент (фамилия, имя, отчество):', 'Дата рождения:',
   '№ медицинской карты:'].forEach(function (label) { head.appendChild(fill(label)); });
  page.appendChild(head);
  if (!groups.length) page.appendChild(el('p', 'none', 'Консультаций не было.'));
  groups.forEach(function (lines) { page.appendChild(consultation(lines)); });
  var foot = el('footer');
  ['Врач (фамилия, имя, отчество):', 'Специальность врача:', 'Подпись:', 'Дата:']
    .forEach(function (label) { foot.appendChild(fill(label)); });
  if (versionText) foot.appendChild(el('p', 'version', versionText));
  page.appendChild(foot);
  return page;
}

// The options as the dialog has them: the paper, and whether each consultation takes a
// sheet of its own.
function chosen() {
  var paper = optionsEl.querySelector('input[name="paper"]:checked');
  return { paper: paper ? paper.value : 'A4', each: optionsEl.querySelector('#print-each').checked };
}

function buildSheet() {
  var text = heldText();
  if (!sheetEl) {
    sheetEl = document.createElement('div');
    sheetEl.id = 'sheet';
    document.body.appendChild(sheetEl);
  }
  var options = chosen();
  var now = new Date();
  var pad = function (n) { return String(n).padStart(2, '0'); };
  var printed = pad(now.getDate()) + '.' + pad(now.getMonth() + 1) + '.' + now.getFullYear() +
                ' ' + pad(now.getHours()) + ':' + pad(now.getMinutes());
  var groups = text ? record.groups(text) : [];
  groups.forEach(function (lines) {
    while (lines.length && lines[lines.length - 1].trim() === '') lines.pop();
  });
  var versionText = versionLine ? record.words.version + ': ' + versionLine : '';
  var leaves = options.each && groups.length > 1 ? groups.map(function (g) { return [g]; }) : [groups];
  sheetEl.dataset.paper = options.paper;
  sheetEl.replaceChildren.apply(sheetEl, leaves.map(function (groups) {
    return leaf(groups, printed, versionText);
  }));
  return text;
}
