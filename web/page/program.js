// The program compiled to WebAssembly, once loaded: its snapshot's layout, its state, its texts and the rules it shares with the page.
import { recordReader } from './record.js';

export const ROWS = 25, COLS = 80, CELLS = ROWS * COLS;

// Where the program's snapshot holds each of its parts, in bytes, and the numbers its
// state is told by: the program's own layout (glx_snapshot_layout), its int32 fields in
// this order, read once the module is loaded.
const LAYOUT_FIELDS = ['rows', 'cols', 'ch', 'fg', 'bg', 'cursor_row', 'cursor_col',
                       'cursor_visible', 'pen', 'changed_rows', 'ended', 'waits_answer'];

export let wasm = null;      // the module, once loaded
export let layout = null;    // where its snapshot's parts lie
// The record's text as the page reads it: its heading, its time's format and its words are
// the program's own (glx_record_heading, glx_record_time_format, glx_record_words).
export let record = null;
// The length of a tone unit in seconds, as the program has it (glx_seconds_per_tone_unit).
export let secondsPerUnit = 0;
// "GLANDIAX 1.1.0, таблицы …": the program and the stamp of its tables, as every record has
// it (glx_version_line); read once, so that a sheet printed after the module failed has it.
export let versionLine = '';

export function attach(module) {
  wasm = module;
  layout = readLayout();
  record = recordReader(wasm.UTF8ToString(wasm._glx_record_heading()),
                        wasm.UTF8ToString(wasm._glx_record_time_format()),
                        JSON.parse(wasm.UTF8ToString(wasm._glx_record_words())));
  secondsPerUnit = wasm._glx_seconds_per_tone_unit();
  versionLine = wasm.UTF8ToString(wasm._glx_version_line());
}

function readLayout() {
  var p = wasm._glx_snapshot_layout() >> 2, out = {};
  LAYOUT_FIELDS.forEach(function (name, i) { out[name] = wasm.HEAP32[p + i]; });
  if (out.rows !== ROWS || out.cols !== COLS)
    throw new Error('the program\'s screen is ' + out.rows + ' × ' + out.cols);
  return out;
}

// What the engine is doing: an overlay open, and what it waits for (Engine::Waits; an
// answer: layout.waits_answer).
export function engineState() {
  var s = wasm._glx_state();
  return { overlay: (s & 1) !== 0, waits: s >> 1 };
}

// One key by its name; 0 where the program has no key of that name.
export function feed(name) {
  return wasm.ccall('glx_key', 'number', ['string'], [String(name)]);
}

// The record's text, as the save button writes it: empty until the program is loaded.
export function recordText() {
  return wasm ? wasm.UTF8ToString(wasm._glx_record_text()) : '';
}

// The ended consultations' structured copy: one FHIR R4 QuestionnaireResponse a line.
export function fhirText() {
  return wasm.UTF8ToString(wasm._glx_fhir_text());
}

export function version() {
  return wasm.UTF8ToString(wasm._glx_version());
}


// Whether a tone of this pitch is heard, by the program's rule (above it, a rest).
export function heard(hz) {
  return wasm._glx_heard(hz) !== 0;
}
