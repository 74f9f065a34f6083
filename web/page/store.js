// The tab's consultations, kept: every key the program took, with its second, in this tab's session storage, replayed after a reload.
import { wasm, feed, record, recordText } from './program.js';
import { render } from './view.js';
import { fit } from './layout.js';
import { tell } from './controls.js';

// Every key the program took since the page first started, with the second it came, and
// each "Начать снова" between them (a key of null), in this tab's session storage: a
// reload replays them, silently, to the same record and the same screen. Session storage
// is this tab's alone and goes when the tab closes. `saved` is the record as it was last
// saved, printed or copied (its dates masked, see unsaved()).
var STORE = 'glandiax.tab';
let kept = { keys: [], saved: '' };
let runId = '';  // this page's part of its records' identities

// What the tab kept, as its storage holds it (a string, or null for nothing): null unless
// it holds keys; `saved` a string, `run` a run id or null.
export function parseKept(stored) {
  var was = null;
  try {
    was = JSON.parse(stored || 'null');
  } catch (e) {
    was = null;
  }
  if (!was || !Array.isArray(was.keys) || was.keys.length === 0) return null;
  return {
    keys: was.keys,
    saved: typeof was.saved === 'string' ? was.saved : '',
    run: typeof was.run === 'string' && /^[0-9a-f]{16}$/.test(was.run) ? was.run : null
  };
}

export function keep(name, now) {
  tell('');  // whatever the status said was about the record before this key
  kept.keys.push([now, name]);
  store();
}

// "Начать снова": the program starts again, the record keeps what came before.
export function keepRestart() {
  kept.keys.push([Math.floor(Date.now() / 1000), null]);
  store();
}

function store() {
  kept.run = runId;  // the records' identities come back with them
  try {
    sessionStorage.setItem(STORE, JSON.stringify(kept));
  } catch (e) {
    tell('Вкладка не может хранить протокол: сохраните его, прежде чем закрыть страницу');
  }
}

export function restore() {
  var stored = null;
  try {
    stored = sessionStorage.getItem(STORE);
  } catch (e) {
    stored = null;
  }
  var was = parseKept(stored);
  if (!was) return;
  if (was.run !== null) useRunId(was.run);
  was.keys.forEach(function (k) {
    if (k[1] === null) {
      wasm._glx_start();
    } else {
      wasm._glx_set_clock(k[0]);
      feed(k[1]);
    }
  });
  wasm._glx_tones_taken();  // a replay is silent
  kept = { keys: was.keys, saved: was.saved };
  render();
  fit();
  var text = recordText();
  if (text) tell('Восстановлено: ' + record.consultations(text) + ' (хранятся во вкладке, пока она открыта)');
}

// A new patient: nothing of the last one's kept, and records of an identity of their own.
export function forget() {
  useRunId(newRunId());  // a new patient's records share no identity with the last one's
  kept = { keys: [], saved: '' };
  try {
    sessionStorage.removeItem(STORE);
  } catch (e) { /* nothing was kept */ }
}

// The record as it stands is saved, printed or copied.
export function markSaved(text) {
  kept.saved = record.masked(text);
  store();
}

// The record holds something not saved, printed or copied.
export function unsaved() {
  var text = recordText();
  return text !== '' && record.masked(text) !== kept.saved;
}

// This page's part of its records' identities: random, made once per page.
function newRunId() {
  var bytes = new Uint8Array(8);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, function (b) { return b.toString(16).padStart(2, '0'); }).join('');
}

export function startRunId() {
  runId = newRunId();
}

export function currentRunId() {
  return runId;
}

// The program told the run id (once loaded; until then it is told on loading).
export function useRunId(id) {
  runId = id;
  if (wasm) wasm.ccall('glx_set_run_id', null, ['string'], [runId]);
}
