// The page script's entry (bundled into the site's page.js): its parts wired to the page in order, the program loaded, and the page's API.
import { attach, recordText, fhirText, versionLine } from './program.js';
import { initView, readScreen, rowText } from './view.js';
import { sayRestored } from './reader.js';
import { initLayout, holdLayout } from './layout.js';
import { initBlink } from './blink.js';
import { initKeys, press, restart } from './keys.js';
import { initSound, toggleSound, lastTones, audioState } from './sound.js';
import { keepRestart, restore, startRunId, currentRunId, useRunId, failed } from './store.js';
import { saveRecord, saveFhir, copyRecord, copyBrief } from './save.js';
import { initSheet, printRecord } from './sheet.js';
import { initMap } from './map.js';
import { guardLeaving, initPatient, newPatient } from './patient.js';
import { fromDisk, pointToSingleFile, offerUpdates } from './updates.js';
import { onButton, enableControls } from './controls.js';

var byId = function (id) { return document.getElementById(id); };

initView();
initLayout();
initBlink();
initKeys();
initSound();
onButton(byId('sound'), toggleSound);
onButton(byId('save'), saveRecord);
onButton(byId('save-fhir'), saveFhir);
byId('restart').addEventListener('click', restart);
byId('restart').addEventListener('click', keepRestart);  // after the start it marks
guardLeaving();
initSheet();
initMap();  // after the sheet: its page follows the sheet's
initPatient();
onButton(byId('copy'), copyRecord);
onButton(byId('copy-brief'), copyBrief);
onButton(byId('print'), function () { printRecord(null); });
byId('new-patient').addEventListener('click', newPatient);
holdLayout();
startRunId();

var api = {
  screen: readScreen,
  // The structured copy: one FHIR R4 QuestionnaireResponse a line for each ended consultation.
  fhir: fhirText,
  runId: currentRunId,
  key: function (name) { return press(name); },
  tones: lastTones,
  audio: audioState,
  versionLine: function () { return versionLine; },
  ready: null
};
api.record = function () { return recordText(); };
// Until the program is loaded the grid says so and the buttons wait.
var loadingEl = byId('loading');
var mainEl = byId('glx');
api.ready = fromDisk() ? pointToSingleFile() : Promise.all([
  createGlandiax({ onAbort: function (what) { failed(what); } }),
  document.fonts ? document.fonts.load('16px GlxMono') : null
]).then(function (loaded) {
  attach(loaded[0]);
  useRunId(currentRunId());
  loadingEl.remove();
  mainEl.removeAttribute('aria-busy');
  enableControls();
  restart();
  var title = rowText.join('');
  // whatever the tab's store holds, the page comes up: what it cannot read it says
  return Promise.resolve().then(restore).catch(function (error) {
    failed(error);
  }).then(function () {
    if (rowText.join('') !== title) sayRestored();  // readers hear the screen restored
    performance.mark('glandiax-ready');
    offerUpdates();
  });
}, function (error) {
  loadingEl.textContent = 'Программа не загрузилась: ' + error;
  mainEl.removeAttribute('aria-busy');
  throw error;
});
window.glandiax = api;
