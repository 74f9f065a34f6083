// The tab's consultations, kept: the records as the program wrote them and the keys of the consultation under way, stamped with the build, put back after a reload.
import { wasm, feed, record, recordText } from './program.js';
import { render } from './view.js';
import { fit } from './layout.js';
import { tell } from './controls.js';
import { counted } from './record.js';
import { VERSION, parseMeta, parseKeys, parseEntry, mark } from './kept.js';
import { transact, readAll, noteClosing, noteOpen, forgetTab, sweep } from './records-db.js';

// What a tab keeps, and where:
// - its state, in this tab's session storage (META): the tab's identity, the build's core
//   stamp, the run id, where the keys kept begin, what was last saved;
// - the keys since the consultation under way began (or the program was last at the
//   menu's question before it), in chunks of CHUNK_KEYS (CHUNK + n): a key rewrites only
//   the last chunk, so its cost does not grow with the tab's life;
// - every record as written (text, structured copy, number, correction, identity, time),
//   in IndexedDB under the tab's identity, and in session storage (PENDING + i) until the
//   database has it: a day's records outgrow session storage.
// A reload by the same build puts the records back and replays the keys; one by another
// build puts the records back as they were and replays nothing into its tables.
var META = 'glandiax.tab', CHUNK = 'glandiax.keys.', PENDING = 'glandiax.entry.';
var UNREAD = 'glandiax.unread';  // what a load could not read, set aside as it was
export const CHUNK_KEYS = 512;

let meta = null;
let tail = [];        // the last chunk's keys
let entries = [];     // the log's entries as written: the page's copy, in order
let sinceMenu = null; // the keys since the program came to the menu's question, while there
let atMenu = false, maxNumber = 0, replaying = false, dead = false;
let runId = '';  // this page's part of its records' identities

// --- session storage --------------------------------------------------------------------

function session(fn) {
  try {
    return fn(sessionStorage);
  } catch (e) {
    return undefined;
  }
}

function write(name, value) {
  if (dead || replaying) return;
  try {
    sessionStorage.setItem(name, value);
  } catch (e) {
    tell('Вкладка не может хранить протокол: сохраните его, прежде чем закрыть страницу');
  }
}

function writeMeta() { if (meta) write(META, JSON.stringify(meta)); }
function writeTail() { write(CHUNK + (meta.chunks - 1), JSON.stringify(tail)); }

function pushKey(k) {
  if (tail.length >= CHUNK_KEYS) {
    meta.chunks++;
    tail = [];
    writeMeta();
  }
  tail.push(k);
  writeTail();
}

// What is replayed begins here: at the title (`from` 'title') or at the menu's question
// (reached from the title by Enter), with `entries` records entered and the numbering at
// `numbered`; `keys` the keys taken since.
function beginKept(from, keys, entryCount, numbered) {
  if (dead) return;
  for (var i = 0; i < meta.chunks; i++) session(function (s) { s.removeItem(CHUNK + i); });
  meta.seg = { from: from, entries: entryCount, numbered: numbered };
  meta.chunks = 1;
  tail = [];
  writeMeta();
  writeTail();
  keys.forEach(pushKey);
}

// A record kept: in session storage at once, in the database as soon as it takes it (the
// records of a moment in one transaction).
var queued = [];
function persist(i, e) {
  if (dead) return;
  write(PENDING + i, JSON.stringify(e));
  queued.push([i, e]);
  if (queued.length === 1) setTimeout(flush, 0);
}

function flush() {
  var batch = queued, tab = meta.tab;
  queued = [];
  transact(function (store) {
    batch.forEach(function (b) { store.put(b[1], [tab, b[0]]); });
  }).then(function (done) {
    if (done && meta && meta.tab === tab)
      session(function (s) { batch.forEach(function (b) { s.removeItem(PENDING + b[0]); }); });
  });
}

function readEntry(i) {
  return {
    number: wasm._glx_entry_number(i), revision: wasm._glx_entry_revision(i),
    id: wasm.UTF8ToString(wasm._glx_entry_id(i)), seconds: wasm._glx_entry_seconds(i),
    offset: wasm._glx_entry_offset(i),
    text: wasm.UTF8ToString(wasm._glx_entry_text(i)), fhir: wasm.UTF8ToString(wasm._glx_entry_fhir(i))
  };
}

// --- keys -------------------------------------------------------------------------------

// What each key leaves: new records kept, a consultation begun from the menu starts what
// is replayed afresh, the menu's question noted.
function track(k) {
  var n = wasm._glx_entry_count();
  while (entries.length < n) {
    var e = readEntry(entries.length);
    if (!replaying) persist(entries.length, e);
    entries.push(e);
  }
  var number = wasm._glx_consultation();
  var wasAtMenu = atMenu;
  atMenu = wasm._glx_at_menu() !== 0;
  if (number > maxNumber) {
    maxNumber = number;
    if (wasAtMenu && sinceMenu && !replaying) beginKept('menu', sinceMenu.keys.concat([k]), sinceMenu.entries, sinceMenu.numbered);
  }
  if (atMenu && !wasAtMenu) sinceMenu = { keys: [], entries: entries.length, numbered: maxNumber };
  else if (!atMenu) sinceMenu = null;
  else sinceMenu.keys.push(k);
  var underWay = wasm._glx_under_way() !== 0;
  if (meta && underWay !== meta.underWay) {
    meta.underWay = underWay;
    writeMeta();
  }
}

export function keep(name, now) {
  if (dead || !meta) return;
  var k = [now, name];
  pushKey(k);
  track(k);
  tell(wasm._glx_reopened() ? REOPENED : '');  // whatever the status said was about the record before this key
}

var REOPENED = 'Запись открыта снова: пока ни один ответ не изменён, она остаётся в силе';

// "Начать снова": the program starts again, the record keeps what came before.
export function keepRestart() {
  if (dead || !meta) return;
  pushKey([Math.floor(Date.now() / 1000), null]);
  atMenu = false;
  sinceMenu = null;
}

// --- the module failed ------------------------------------------------------------------

// The module stopped (it aborted): nothing more is stored, so the store keeps what it
// held; the record's buttons save what the page holds of it.
export function failed(error) {
  if (dead) return;
  dead = true;
  tell('Программа остановилась из-за ошибки (' + String(error && error.message || error) +
       '): сохраните протокол — сохранятся все законченные консультации; затем обновите страницу');
}

export function broken() { return dead; }

// The record as the page holds it: the program's, or once it has failed, every record as
// written.
export function heldText() {
  return dead ? entries.map(function (e) { return e.text; }).join('') : recordText();
}
export function heldFhir() {
  return dead ? entries.map(function (e) { return e.fhir; }).join('')
              : (wasm ? wasm.UTF8ToString(wasm._glx_fhir_text()) : '');
}

// --- the tab's identity -----------------------------------------------------------------

// The tab holds its identity for as long as it is open: a tab started from a copy of
// this one's storage (opened from it, duplicated) finds it held and takes its own. A
// reload lets it go as the page unloads; the new page waits a moment for it.
function claim(tab) {
  if (!navigator.locks || !navigator.locks.request) return Promise.resolve(true);
  return new Promise(function (resolve) {
    var giveUp = new AbortController();
    var timer = setTimeout(function () { giveUp.abort(); }, 400);
    navigator.locks.request('glandiax-tab-' + tab, { signal: giveUp.signal }, function () {
      clearTimeout(timer);
      resolve(true);
      return new Promise(function () {});  // held while the page lives
    }).catch(function () { resolve(false); });
  });
}

function newId() {
  var bytes = new Uint8Array(8);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, function (b) { return b.toString(16).padStart(2, '0'); }).join('');
}

// --- restore ----------------------------------------------------------------------------

function putBack(e) {
  wasm.ccall('glx_restore_entry', null,
             ['number', 'number', 'string', 'number', 'number', 'string', 'string'],
             [e.number, e.revision, e.id, e.seconds, e.offset, e.text, e.fhir]);
}

function replay(keys, from) {
  replaying = true;
  try {
    wasm._glx_start();
    atMenu = false;
    sinceMenu = null;
    if (from === 'menu') {
      feed('Enter');
      track(['', 'Enter']);
    }
    keys.forEach(function (k) {
      if (k[1] === null) {
        wasm._glx_start();
        atMenu = false;
        sinceMenu = null;
      } else {
        wasm._glx_set_clock(k[0]);
        feed(k[1]);
        track(k);
      }
    });
    wasm._glx_tones_taken();  // a replay is silent
  } finally {
    replaying = false;
  }
}

// The tab's records stay in the database while it may come back (see records-db.js): a page
// going notes it, a page that holds the tab again takes the note back, and every load lets go
// of the records of the tabs closed for good.
var watching = false;
function watchClosing() {
  if (watching) return;
  watching = true;
  addEventListener('pagehide', function () { if (meta) noteClosing(meta.tab); });
  addEventListener('pageshow', function (e) { if (e.persisted && meta) noteOpen(meta.tab); });
}

function holdTab(tab) {
  return claim(tab).then(function (own) {
    if (own) noteOpen(tab).then(function () { sweep(tab); });
    return own;
  });
}

function freshMeta(stamp) {
  return { v: VERSION, tab: newId(), stamp: stamp, run: runId, seg: { from: 'title', entries: 0, numbered: 0 },
           chunks: 1, underWay: false, saved: { text: '', fhir: 0 } };
}

// What the tab kept, put back; whatever it holds, this settles, saying what it could not
// read. The program has started at its title.
export function restore() {
  watchClosing();
  var stamp = wasm.UTF8ToString(wasm._glx_core_stamp());
  var stored = session(function (s) { return s.getItem(META); });
  var parsed = parseMeta(stored === undefined ? null : stored);
  var notes = [];
  if (parsed.unread) {
    write(UNREAD, String(stored));
    notes.push(parsed.old ? 'Протокол, сохранённый прежней версией страницы, не восстановлен: его нажатия отложены'
                          : 'Сохранённое во вкладке не прочитано и отложено');
  }
  var was = parsed.meta;
  if (!was) {
    meta = freshMeta(stamp);
    return holdTab(meta.tab).then(function () {
      session(function (s) { clearKept(s, 64); });
      writeMeta();
      writeTail();
      tell(notes.join('. '));
    });
  }
  var keys = [], keysRead = true;
  for (var c = 0; c < was.chunks; c++) {
    var chunk = parseKeys(session(function (s) { return s.getItem(CHUNK + c); }));
    if (!chunk) keysRead = false;
    else keys = keys.concat(chunk);
  }
  return Promise.all([holdTab(was.tab), readAll(was.tab)]).then(function (got) {
    var own = got[0], inDb = got[1];
    var stored = [], unread = 0;
    for (var i = 0; ; i++) {
      var pending = session(function (s) { return s.getItem(PENDING + i); });
      var raw = inDb[i] !== undefined ? inDb[i] : pending ? safeJson(pending) : undefined;
      if (raw === undefined) break;
      var e = parseEntry(raw);
      if (e) stored.push(e); else unread++;
    }
    if (!keysRead) notes.push('Нажатия консультации под рукой не прочитаны и отложены');
    if (unread) notes.push(counted(unread, 'запись не прочитана', 'записи не прочитаны', 'записей не прочитано') + ' и отложены');
    meta = was;
    runId = was.run;
    wasm.ccall('glx_set_run_id', null, ['string'], [runId]);
    var same = was.stamp === stamp && keysRead && !unread && was.seg.entries <= stored.length;
    try {
      if (same) putBackAndReplay(stored, keys, was.seg);
      if (!same || !replayedAsStored(stored)) {
        if (same) wasm._glx_new_patient();
        stored.forEach(putBack);
        wasm._glx_start();
        entries = stored.slice();
        atMenu = false;
        sinceMenu = null;
        if (was.underWay) {
          notes.push(was.stamp !== stamp
            ? 'Консультация, начатая в прежней версии, не восстановлена: законченные консультации — как были записаны; начните её снова'
            : 'Консультация, начатая до обновления страницы, не восстановлена: начните её снова');
        }
        meta.stamp = stamp;
        meta.seg = null;
      }
    } catch (error) {
      entries = stored;
      failed(error);
      return;
    }
    maxNumber = Math.max(maxNumber, was.seg ? was.seg.numbered : 0);
    entries.forEach(function (e) { maxNumber = Math.max(maxNumber, e.number); });
    if (!own) {
      // A copy of another tab's: its records keep their identities, its new ones get ours.
      meta.tab = newId();
      holdTab(meta.tab);
      runId = newId();
      wasm.ccall('glx_set_run_id', null, ['string'], [runId]);
      meta.run = runId;
    }
    // the records the database does not hold yet (all of them, for a copy's new identity)
    entries.forEach(function (e, i) { if (!own || inDb[i] === undefined) persist(i, e); });
    if (!meta.seg) beginKept('title', [], entries.length, maxNumber);
    else {
      writeMeta();
      tail = keys.slice(Math.floor(Math.max(0, keys.length - 1) / CHUNK_KEYS) * CHUNK_KEYS);
    }
    render();
    fit();
    var text = recordText();
    if (text) notes.unshift('Восстановлено: ' + consultationsIn(text) + ' (хранятся во вкладке, пока она открыта)');
    if (wasm._glx_reopened()) notes.push(REOPENED);
    tell(notes.join('. '));
  });
}

function putBackAndReplay(stored, keys, seg) {
  var max = 0;
  stored.slice(0, seg.entries).forEach(function (e) { max = Math.max(max, e.number); });
  if (seg.numbered > max) wasm._glx_number_from(seg.numbered);
  stored.slice(0, seg.entries).forEach(putBack);
  entries = stored.slice(0, seg.entries);
  maxNumber = seg.numbered;
  replay(keys, seg.from);
}

// The replay made again the records it ended, exactly as stored (a record of this build,
// its keys, its clock and its identities): they are entered once, by the replay.
function replayedAsStored(stored) {
  if (entries.length !== stored.length) return false;
  for (var i = 0; i < stored.length; i++)
    if (entries[i].text !== stored[i].text || entries[i].fhir !== stored[i].fhir) return false;
  return true;
}

function safeJson(text) {
  try {
    return JSON.parse(text);
  } catch (e) {
    return null;
  }
}

function clearKept(s, chunks) {
  for (var i = 0; i < chunks; i++) s.removeItem(CHUNK + i);
  for (i = 0; s.getItem(PENDING + i) !== null; i++) s.removeItem(PENDING + i);
}

// "3 консультации, 1 исправление": the consultations the text shows, and the corrections
// entered among the records.
export function consultationsIn(text) {
  var corrections = wasm && !dead ? wasm._glx_counts() & 0xffff : 0;
  return record.consultations(text) +
         (corrections ? ', ' + counted(corrections, 'исправление', 'исправления', 'исправлений') : '');
}

// --- a new patient, and what is saved --------------------------------------------------

// A new patient: nothing of the last one's kept, and records of an identity of their own.
export function forget() {
  var tab = meta.tab;
  session(function (s) { clearKept(s, meta.chunks); });
  queued = [];  // records not yet in the database stay out of it: they were the last patient's
  forgetTab(tab);
  entries = [];
  useRunId(newId());  // a new patient's records share no identity with the last one's
  meta.run = runId;
  meta.saved = { text: '', fhir: 0 };
  meta.underWay = false;
  atMenu = false;
  sinceMenu = null;
  beginKept('title', [], 0, maxNumber);
}

// The record as it stands is saved or copied.
export function markSaved(text) {
  meta.saved.text = mark(record.masked(text));
  writeMeta();
}

// The structured copy of every record so far is saved.
export function markFhirSaved() {
  meta.saved.fhir = entries.length;
  writeMeta();
}

// The record holds something not saved or copied: its text, or a record whose structured
// copy is not saved.
export function unsaved() {
  if (dead) return entries.length > 0;
  var text = recordText();
  return (text !== '' && mark(record.masked(text)) !== meta.saved.text) || entries.length > meta.saved.fhir;
}

export function startRunId() {
  runId = newId();
}

export function currentRunId() {
  return runId;
}

// The program told the run id (once loaded; until then it is told on loading).
export function useRunId(id) {
  runId = id;
  if (wasm) wasm.ccall('glx_set_run_id', null, ['string'], [runId]);
}
