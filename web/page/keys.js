// Keys to the program: from the keyboard, the buttons and the keypad, each followed by the screen, its tones and what readers are told.
import { wasm, feed, engineState } from './program.js';
import { screenEl, render } from './view.js';
import { fit } from './layout.js';
import { sayAfterKey, sayTitle, typingAnswer } from './reader.js';
import { wakeBlink } from './blink.js';
import { playTones } from './sound.js';
import { keep, failed, broken } from './store.js';
import { onButton } from './controls.js';
import { showMap } from './map.js';

// The keyboard's keys the program has besides printable characters (web/keys.cpp's names;
// web/check_constants.py holds the two to each other).
var CONTROL_KEYS = { Enter: 1, Backspace: 1, Escape: 1, ArrowLeft: 1, F1: 1, F2: 1, F3: 1,
                     PageUp: 1, PageDown: 1, ArrowUp: 1, ArrowDown: 1 };

// One key by name to the program; false for a name the program has no key for.
export function press(name) {
  if (!wasm || broken()) return false;
  var now = Math.floor(Date.now() / 1000);
  var before, taken;
  try {
    wasm._glx_set_clock(now);  // the time a consultation this key ends is stamped with
    before = engineState();
    taken = feed(name) !== 0;
    if (taken) keep(String(name), now);
  } catch (error) {
    failed(error);
    return false;
  }
  if (taken) {
    render();
    playTones();
    sayAfterKey(String(name), before);
    wakeBlink();
  }
  return taken;
}

// The program from its title screen ("Начать снова" too: the record keeps what was before).
export function restart() {
  wasm._glx_start();
  render();
  playTones();  // the title's finish beep: dropped unless a gesture has woken the sound
  fit();
  sayTitle();
  wakeBlink();
  screenEl.focus({ preventScroll: true });
}

export function initKeys() {
  document.addEventListener('keydown', function (e) {
    if (e.isComposing || e.defaultPrevented) return;
    var altGraph = e.getModifierState && e.getModifierState('AltGraph');
    // The browser's own shortcuts (Ctrl+R, Ctrl+W, Alt+…) and keys the program has not.
    if (!altGraph && (e.ctrlKey || e.metaKey || e.altKey)) return;
    // F4 is the page's own, never the program's: the section's map over the screen.
    if (e.key === 'F4') {
      e.preventDefault();
      showMap();
      return;
    }
    // Enter and Space on a focused button belong to the button, but for the Enter that ends
    // an answer being typed.
    var t = e.target;
    if (t && t.tagName === 'BUTTON' && (e.key === 'Enter' || e.key === ' ') &&
        !(e.key === 'Enter' && typingAnswer())) return;
    if (!CONTROL_KEYS[e.key] && Array.from(e.key).length !== 1) return;
    if (press(e.key)) e.preventDefault();
  });
  // The buttons and the keypad's keys that stand for the program's keys.
  Array.prototype.forEach.call(document.querySelectorAll('[data-key]'), function (el) {
    onButton(el, function () { press(el.dataset.key); });
  });
}
