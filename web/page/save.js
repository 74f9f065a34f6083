// The record out of the page: saved as a text file or as FHIR, or copied to the clipboard; the status line says what went where.
import { counted } from './record.js';
import { record } from './program.js';
import { screenEl } from './view.js';
import { markSaved, markFhirSaved, heldText, heldFhir, consultationsIn } from './store.js';
import { tell } from './controls.js';

// A file the browser saves to its downloads folder, named by the time of the save to the
// second, so that no two saves of a day clash.
function download(text, extension, type) {
  var now = new Date();
  var pad = function (n) { return String(n).padStart(2, '0'); };
  var name = 'glandiax-' + now.getFullYear() + '-' + pad(now.getMonth() + 1) + '-' +
             pad(now.getDate()) + '-' + pad(now.getHours()) + pad(now.getMinutes()) +
             pad(now.getSeconds()) + extension;
  var url = URL.createObjectURL(new Blob([text], { type: type }));
  var a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(function () { URL.revokeObjectURL(url); }, 1000);
  return name;
}

// The record as a text file; the status line says what was saved under which name.
export function saveRecord() {
  var text = heldText();
  if (!text) {
    tell('Протокол пуст: сохранять нечего');
    return;
  }
  var name = download(text, '.txt', 'text/plain;charset=utf-8');
  markSaved(text);
  tell('Сохранено: ' + consultationsIn(text) + ' в файл ' + name + ' (папка загрузок браузера)');
}

// The structured copy of the ended consultations: FHIR R4 QuestionnaireResponse, one a
// line (NDJSON), for a clinic's systems.
export function saveFhir() {
  var text = heldFhir();
  var count = text ? text.split('\n').length - 1 : 0;
  if (!count) {
    tell('Законченных консультаций нет: сохранять нечего');
    return;
  }
  var name = download(text, '.ndjson', 'application/fhir+ndjson;charset=utf-8');
  markFhirSaved();
  tell('Сохранено в формате FHIR: ' + counted(count, 'ресурс', 'ресурса', 'ресурсов') + ' в файл ' +
      name + ' (папка загрузок браузера)');
}

// The whole record to the clipboard: a copy of it kept, as a saved file is.
export function copyRecord() {
  var text = heldText();
  copyText(text, function () {
    markSaved(text);
    tell('Скопировано: ' + consultationsIn(text));
  });
}

// A few plain lines a consultation for a clinic's information system: its time, section,
// final conclusion and version, no questions. Not a copy of the record, so it keeps nothing.
export function copyBrief() {
  var text = heldText();
  copyText(text && record.brief(text), function () {
    tell('Скопировано кратко: ' + consultationsIn(text) + '; полный протокол этим не сохранён');
  });
}

function copyText(text, copied) {
  if (!text) {
    tell('Протокол пуст: копировать нечего');
    return;
  }
  var failed = function () { tell('Скопировать не удалось: сохраните протокол в файл'); };
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(text).then(copied, function () {
      if (copyBySelection(text)) copied(); else failed();
    });
  } else if (copyBySelection(text)) {
    copied();
  } else {
    failed();
  }
}

// Where the clipboard API is refused, the older way: the text selected and copied.
function copyBySelection(text) {
  var area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.className = 'offscreen';
  document.body.appendChild(area);
  area.select();
  var ok = false;
  try {
    ok = document.execCommand('copy');
  } catch (e) {
    ok = false;
  }
  area.remove();
  screenEl.focus();
  return ok;
}
