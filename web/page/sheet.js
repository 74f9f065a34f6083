// The printed sheet: the record as the doctor signs it, printed instead of the page from the button and from the browser's own menu alike.
import { wasm, record, version } from './program.js';
import { heldText } from './store.js';

// The printed sheet: the program and the time printed, lines to fill in by hand for the
// patient, then each consultation's record as its text has it, line by line (a long line
// wraps under its own text), and the doctor's lines at the end. The style sheet prints it
// instead of the page.
var sheetEl = null;
var afterPrint = null;  // what happens once the print dialog closes

export function initSheet() {
  // The browser's own print prints the sheet too. A print is never taken as keeping the
  // record: a browser does not tell a print made from one cancelled.
  window.addEventListener('beforeprint', buildSheet);
  window.addEventListener('afterprint', function () {
    var then = afterPrint;
    afterPrint = null;
    if (then) then();
  });
}

// The sheet printed; `then`, if given, once the print dialog has closed.
export function printRecord(then) {
  afterPrint = then || null;
  buildSheet();
  window.print();
}

// A wrapped line continues under its text: past its indent and its "12. " (in ch).
export function hangOf(line) {
  var lead = /^( *)(\d+\. )?/.exec(line);
  return lead[1].length + (lead[2] ? lead[2].length : 2);
}

function buildSheet() {
  var text = heldText();
  if (!sheetEl) {
    sheetEl = document.createElement('div');
    sheetEl.id = 'sheet';
    document.body.appendChild(sheetEl);
  }
  var now = new Date();
  var pad = function (n) { return String(n).padStart(2, '0'); };
  var printed = pad(now.getDate()) + '.' + pad(now.getMonth() + 1) + '.' + now.getFullYear() +
                ' ' + pad(now.getHours()) + ':' + pad(now.getMinutes());
  var parts = [];
  var el = function (tag, cls, content) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    if (content !== undefined) e.textContent = content;
    return e;
  };
  var head = el('header');
  head.appendChild(el('h1', '', 'GLANDIAX ' + (wasm ? version() : '') +
                             ' — протокол консультаций'));
  head.appendChild(el('p', 'printed', 'Напечатано: ' + printed));
  parts.push(head);
  var fill = function (label) { return el('p', 'fill', label + ' ' + '_'.repeat(Math.max(8, 56 - label.length))); };
  parts.push(fill('Пациент (фамилия, имя, отчество):'));
  parts.push(fill('Дата рождения:'));
  if (!text) parts.push(el('p', 'none', 'Консультаций не было.'));
  else record.groups(text).forEach(function (lines) {
    while (lines.length && lines[lines.length - 1].trim() === '') lines.pop();
    var section = el('section', 'consultation');
    lines.forEach(function (line) {
      var lineEl = el('div', 'line', line);
      var hang = hangOf(line);
      lineEl.style.paddingLeft = hang + 'ch';
      lineEl.style.textIndent = -hang + 'ch';
      section.appendChild(lineEl);
    });
    parts.push(section);
  });
  var foot = el('footer');
  foot.appendChild(fill('Врач (фамилия, имя, отчество):'));
  foot.appendChild(fill('Подпись:'));
  foot.appendChild(fill('Дата:'));
  parts.push(foot);
  sheetEl.replaceChildren.apply(sheetEl, parts);
  return text;
}
