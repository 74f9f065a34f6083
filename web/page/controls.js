// The controls under the screen: the status line, and buttons that give the keyboard back to the screen.
import { screenEl, againEl } from './view.js';

// The status line under the buttons: what was saved, copied or restored.
export function tell(text) {
  document.getElementById('status').textContent = text;
}

// Buttons give the keyboard back to the screen, so that Enter goes to the program next.
export function onButton(el, action) {
  el.addEventListener('click', function () {
    action();
    if (againEl.hidden) screenEl.focus({ preventScroll: true });
  });
}

// Once the program is loaded, every button of the controls and the keypad works.
export function enableControls() {
  Array.prototype.forEach.call(document.querySelectorAll('#controls button, #keypad button'),
                               function (b) { b.disabled = false; });
}
