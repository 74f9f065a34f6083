// The program's tones through WebAudio: square waves one after another on the audio clock, from the user's first gesture on.
import { wasm, secondsPerUnit, heard } from './program.js';

var VOLUME = 0.08, EDGE_S = 0.003;
let audio = null, master = null, soundOn = true, nextStart = 0;
var voices = [], scheduled = [];
let soundEl = null;

// Browsers allow sound only after a gesture: the context is made at the user's first key
// or tap (a key given through the page API is none), and tones from before that are
// dropped. A context that is not running yet (new, or resting) starts its clock a moment
// after it is asked to: the tones wait until it runs, and the first one is set a little
// ahead of the clock, so that no engine cuts its start. Tones still waiting after
// STALE_MS are dropped, not played late.
var LEAD_S = 0.05, STALE_MS = 1000;
let waking = null;

// At rest the context is suspended, so that an idle page costs the machine nothing: once
// the last tone has ended (REST_S after it), with the sound off, and while the tab is
// hidden. The next tone resumes it. A context not running for CLOSE_S, at rest or never
// started (an engine with no sound device), is closed: a suspended one still costs some
// engines, Firefox's, about 10 ms of CPU a second. The next key or tap of the user's makes
// a new one, as the first did.
var REST_S = 0.25, FRAME_MS = 20, CLOSE_S = 5;
let restTimer = 0, closeTimer = 0, closed = false;

// The audio starts at the user's first key or tap, once the key has been taken and drawn:
// making a context takes some engines tens of milliseconds, which the key's screen does
// not wait for.
export function initSound() {
  soundEl = document.getElementById('sound');
  ['keydown', 'pointerdown', 'touchend', 'click'].forEach(function (type) {
    document.addEventListener(type, wakeAudio, true);
  });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') rest();
  });
}

function wakeAudio(e) {
  if (e && e.isTrusted === false) return;
  if (audio || waking) return;
  // Not before the page's first gesture: the browser refuses the context then.
  if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  waking = [];
  // A timer set within the gesture keeps it in every engine (WebKit's too, for up to a
  // second), and a frame's time is enough for the key's screen to be painted first.
  setTimeout(function () { makeContext(Context); }, FRAME_MS);
}

function makeContext(Context) {
  audio = new Context();
  master = audio.createGain();
  master.gain.value = VOLUME;
  master.connect(audio.destination);
  audio.onstatechange = started;
  wake();
  setTimeout(started, 0);
}

// The context asked to run, for tones waiting.
function wake() {
  clearTimeout(restTimer);
  closeLater();
  if (audio.state !== 'running') audio.resume().then(started, function () {});
}

// Running: the tones waiting scheduled (none, if they were dropped meanwhile), and the
// rest after them.
function started() {
  if (!audio || audio.state !== 'running') return;
  clearTimeout(closeTimer);
  var early = waking || [];
  waking = null;
  var now = performance.now();
  early.forEach(function (t) {
    if (soundOn && now - t.at < STALE_MS) schedule(t.hz, t.length);
  });
  restAfterTones();
}

// Suspended once the last tone scheduled has ended.
function restAfterTones() {
  clearTimeout(restTimer);
  var left = Math.max(0, nextStart - audio.currentTime) + REST_S;
  restTimer = setTimeout(function () {
    if (waking || audio.currentTime < nextStart) restAfterTones();
    else rest();
  }, left * 1000);
}

// Suspended now: what plays is stopped and what waits dropped (a tab hidden, the sound
// off), so that no tone is heard late when the context runs again.
function rest() {
  if (!audio) return;
  clearTimeout(restTimer);
  waking = null;
  voices.slice().forEach(function (v) { v.stop(); });
  nextStart = 0;
  if (audio.state === 'running') audio.suspend().catch(function () {});
  closeLater();
}

function closeLater() {
  clearTimeout(closeTimer);
  closeTimer = setTimeout(closeAudio, CLOSE_S * 1000);
}

// (tones still waiting for it by then are long stale)
function closeAudio() {
  if (!audio || audio.state === 'running') return;
  waking = null;
  audio.onstatechange = null;
  audio.close().catch(function () {});
  audio = master = null;
  closed = true;
}

// Each tone starts where the one before it ends, on the audio clock; a tone above hearing
// is a rest of its length. Tones queued while no sound may play are dropped, not kept.
export function playTones() {
  var n = wasm._glx_tone_count();
  var now = performance.now();
  for (var i = 0; i < n; i++) {
    var hz = wasm._glx_tone_hz(i), length = wasm._glx_tone_units(i) * secondsPerUnit;
    if (!waking && audio && soundOn && audio.state !== 'running') {
      waking = [];
      wake();
    }
    if (waking) waking.push({ hz: hz, length: length, at: now });
    else if (audio && soundOn) schedule(hz, length);
  }
  wasm._glx_tones_taken();
  if (n && audio && !waking) restAfterTones();
}

function schedule(hz, length) {
  var clock = audio.currentTime;
  var start = Math.max(nextStart, clock + (nextStart > clock ? 0 : LEAD_S));
  var end = start + length;
  nextStart = end;
  var isHeard = heard(hz);
  scheduled.push({ hz: hz, start: start, end: end, heard: isHeard, clock: clock,
                   running: audio.state === 'running' });
  if (scheduled.length > 64) scheduled.shift();
  if (!isHeard) return;
  var osc = audio.createOscillator(), gain = audio.createGain();
  osc.type = 'square';
  osc.frequency.value = hz;
  // Short edges inside the tone's own time, so that no tone clicks.
  var edge = Math.min(EDGE_S, length / 4);
  gain.gain.setValueAtTime(0, start);
  gain.gain.linearRampToValueAtTime(1, start + edge);
  gain.gain.setValueAtTime(1, end - edge);
  gain.gain.linearRampToValueAtTime(0, end);
  osc.connect(gain);
  gain.connect(master);
  osc.start(start);
  osc.stop(end);
  voices.push(osc);
  osc.onended = function () { voices.splice(voices.indexOf(osc), 1); gain.disconnect(); };
}

// The sound button: on or off (off stops what is playing).
export function toggleSound() {
  setSound(!soundOn);
}

function setSound(on) {
  soundOn = on;
  soundEl.setAttribute('aria-pressed', String(on));
  soundEl.textContent = on ? 'Звук: вкл.' : 'Звук: выкл.';
  if (!on) rest();
}

// The last tones scheduled, on the audio clock (seconds): {hz, start, end, heard}, with
// the clock when each was scheduled and whether the audio was running then.
export function lastTones() {
  return scheduled.slice();
}

// The audio context's state: 'none' until one is made, then 'running', 'suspended' (at
// rest), 'closed' (long at rest: none until the next gesture) or the engine's own word.
export function audioState() {
  return audio ? audio.state : closed ? 'closed' : 'none';
}
