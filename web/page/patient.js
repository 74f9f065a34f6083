// A new patient, and the question before this patient's record is left unsaved: by the button, or by leaving the page.
import { wasm } from './program.js';
import { screenEl, render } from './view.js';
import { fit } from './layout.js';
import { playTones } from './sound.js';
import { forget, unsaved } from './store.js';
import { saveRecord, saveFhir } from './save.js';
import { printRecord } from './sheet.js';
import { tell } from './controls.js';
import { leaving } from './updates.js';

let unsavedEl = null;

// Leaving the page (closing the tab, Back, another address) asks first while the record
// holds anything unsaved.
export function guardLeaving() {
  window.addEventListener('beforeunload', function (e) {
    // A page never touched may not ask (the browser refuses, and says so on its console).
    var touched = !navigator.userActivation || navigator.userActivation.hasBeenActive;
    if (leaving || !touched || !unsaved()) return;
    e.preventDefault();
    e.returnValue = '';
  });
}

// A new patient: this patient's consultations go, from the page and from the tab's
// storage, and the program starts again at its title; first, while they are unsaved, the
// doctor is offered to save the text or the FHIR copy, or to print them. A browser does
// not tell whether a file was saved or a print made (its dialogs' Cancel looks the same),
// so nothing goes until the doctor says the record is kept, or not to keep it.
export function initPatient() {
  unsavedEl = document.getElementById('unsaved');
  var keptEl = unsavedEl.querySelector('[data-choice="kept"]');
  var offerKept = function () {
    keptEl.hidden = false;
    if (!unsavedEl.open) unsavedEl.showModal();
    keptEl.focus();
  };
  Array.prototype.forEach.call(unsavedEl.querySelectorAll('[data-choice]'), function (el) {
    el.addEventListener('click', function () {
      var choice = el.dataset.choice;
      if (choice === 'save') {
        saveRecord();
        offerKept();
      } else if (choice === 'save-fhir') {
        saveFhir();
        offerKept();
      } else if (choice === 'print') {
        unsavedEl.close();  // the sheet prints instead of the page, the question comes back after
        printRecord(offerKept, function () { unsavedEl.showModal(); });
      } else if (choice === 'kept' || choice === 'discard') {
        unsavedEl.close();
        startNewPatient();
      } else {
        unsavedEl.close();
        screenEl.focus();
      }
    });
  });
  unsavedEl.addEventListener('cancel', function () { setTimeout(function () { screenEl.focus(); }, 0); });
  // While the question is open, the keyboard is its own: no key reaches the program.
  document.addEventListener('keydown', function (e) {
    if (unsavedEl.open) e.stopPropagation();
  }, true);
}

export function newPatient() {
  if (!wasm) return;
  if (unsaved() && unsavedEl.showModal) {
    unsavedEl.querySelector('[data-choice="kept"]').hidden = true;
    unsavedEl.showModal();
    return;
  }
  startNewPatient();
}

function startNewPatient() {
  wasm._glx_new_patient();
  forget();
  render();
  playTones();
  fit();
  tell('Новый пациент: протокол пуст');
  screenEl.focus();
}
