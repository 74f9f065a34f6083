// The cursor's blink: a few seconds after each key, then lit; never in a hidden tab or where the reader asks for reduced motion.
import { cursorEl } from './view.js';

// The cursor blinks for a few seconds after each key and then stays lit, so that a page
// left at a question costs the browser no painting.
var BLINK_PHASE_MS = 267, BLINK_FOR_MS = 5000;
var blinkTimer = 0, blinkUntil = 0;
let stillMotion = null;

export function initBlink() {
  stillMotion = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) lightCursor();
  });
}

function lightCursor() {
  clearTimeout(blinkTimer);
  blinkTimer = 0;
  cursorEl.classList.remove('off');
}

export function wakeBlink() {
  lightCursor();
  if (document.hidden || (stillMotion && stillMotion.matches)) return;
  blinkUntil = performance.now() + BLINK_FOR_MS;
  blinkTimer = setTimeout(blinkStep, BLINK_PHASE_MS);
}

function blinkStep() {
  blinkTimer = 0;
  if (document.hidden || cursorEl.hidden || performance.now() >= blinkUntil) {
    lightCursor();
    return;
  }
  cursorEl.classList.toggle('off');
  blinkTimer = setTimeout(blinkStep, BLINK_PHASE_MS);
}
