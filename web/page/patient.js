// A new patient, and the question before this patient's record is left unsaved: by the button, or by leaving the page.
import { wasm } from './program.js';
import { screenEl, render } from './view.js';
import { fit } from './layout.js';
import { playTones } from './sound.js';
import { forget, unsaved } from './store.js';
import { saveRecord } from './save.js';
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
// doctor is offered to save or print them.
export function initPatient() {
  unsavedEl = document.getElementById('unsaved');
  Array.prototype.forEach.call(unsavedEl.querySelectorAll('[data-choice]'), function (el) {
    el.addEventListener('click', function () {
      var choice = el.dataset.choice;
      unsavedEl.close();
      if (choice === 'save') {
        saveRecord();
        startNewPatient();
      } else if (choice === 'print') {
        printRecord(startNewPatient);
      } else if (choice === 'discard') {
        startNewPatient();
      } else {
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
