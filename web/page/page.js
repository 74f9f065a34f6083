// The page script: feeds keys from the keyboard, the buttons and the keypad to the program
// compiled to WebAssembly, draws the screen it shows as 25 rows of text, and plays its
// tones through WebAudio. The program holds every rule; this file only presents.
(function () {
  'use strict';

  var ROWS = 25, COLS = 80, CELLS = ROWS * COLS;
  // DejaVu Sans Mono's advance (1233 of 2048 units) and the row height to the font size.
  var ADVANCE = 1233 / 2048, ROW_TO_FONT = 1.2;
  // A PC timer tick is 65536 / 1193182 s; tone lengths come in 1/32 tick.
  var SECONDS_PER_UNIT = 65536 / (1193182 * 32);
  var HIGHEST_HEARD_HZ = 20000, VOLUME = 0.08, EDGE_S = 0.003;

  var screenEl = document.getElementById('screen');
  var rowsEl = document.getElementById('rows');
  var cursorEl = document.getElementById('cursor');
  var againEl = document.getElementById('again');
  var controlsEl = document.getElementById('controls');
  var keypadEl = document.getElementById('keypad');
  var statusEl = document.getElementById('status');
  var soundEl = document.getElementById('sound');
  var rowEls = [];
  for (var r = 0; r < ROWS; r++) {
    var row = document.createElement('div');
    row.className = 'row';
    rowsEl.appendChild(row);
    rowEls.push(row);
  }

  var wasm = null;      // the module, once loaded
  var rowPx = 16;       // a row's height in device pixels
  var cursorAt = { row: 0, col: 0, pen: -1 };

  // --- the screen -----------------------------------------------------------------------

  // Redraws the rows the snapshot marks as changed: one span per run of one colour pair.
  function render() {
    var p = wasm._glx_snapshot();
    var ch = wasm.HEAPU16.subarray(p >> 1, (p >> 1) + CELLS);
    var fg = wasm.HEAPU8.subarray(p + 2 * CELLS, p + 3 * CELLS);
    var bg = wasm.HEAPU8.subarray(p + 3 * CELLS, p + 4 * CELLS);
    var ints = wasm.HEAP32.subarray((p + 4 * CELLS) >> 2, ((p + 4 * CELLS) >> 2) + 6);
    var changed = ints[4];
    for (var r = 0; r < ROWS; r++) {
      if (!(changed & (1 << r))) continue;
      var spans = [], start = r * COLS, end = start + COLS;
      for (var i = start; i < end;) {
        var j = i + 1;
        while (j < end && fg[j] === fg[i] && bg[j] === bg[i]) j++;
        var span = document.createElement('span');
        span.className = 'f' + fg[i] + ' b' + bg[i];
        span.textContent = String.fromCharCode.apply(null, ch.subarray(i, j));
        spans.push(span);
        i = j;
      }
      rowEls[r].replaceChildren.apply(rowEls[r], spans);
    }
    placeCursor(ints[0], ints[1], ints[2] !== 0, ints[3]);
    againEl.hidden = ints[5] === 0;
    if (ints[5] !== 0) document.getElementById('restart').focus();
  }

  // The cursor is a bar over the bottom of its cell in the pen's colour; CSS blinks it.
  function placeCursor(row, col, visible, pen) {
    cursorEl.hidden = !visible;
    cursorEl.dataset.row = row;
    cursorEl.dataset.col = col;
    if (pen !== cursorAt.pen) cursorEl.className = 'c' + pen;
    cursorAt = { row: row, col: col, pen: pen };
    var dpr = window.devicePixelRatio || 1;
    var height = Math.max(1, Math.round(rowPx * 2 / 16));
    var top = (row - 1) * rowPx + Math.round(rowPx * 13 / 16);
    cursorEl.style.transform = 'translate(' + (col - 1) + 'ch,' + top / dpr + 'px)';
    cursorEl.style.height = height / dpr + 'px';
  }

  // The largest 80 x 25 box that fits beside the controls, rows a whole number of device
  // pixels high so that the cells of one row meet those of the next without a seam.
  function fit() {
    var dpr = window.devicePixelRatio || 1;
    var spare = controlsEl.offsetHeight + (keypadEl.hidden ? 0 : keypadEl.offsetHeight) +
                (againEl.hidden ? 0 : againEl.offsetHeight);
    var byHeight = (window.innerHeight - spare) * dpr / ROWS;
    var byWidth = window.innerWidth * dpr * ROW_TO_FONT / (COLS * ADVANCE);
    rowPx = wholeLayoutRow(Math.max(8, Math.floor(Math.min(byHeight, byWidth))), dpr);
    screenEl.style.setProperty('--row', rowPx / dpr + 'px');
    screenEl.style.fontSize = rowPx / dpr / ROW_TO_FONT + 'px';
    screenEl.style.width = COLS + 'ch';
    if (wasm) placeCursor(cursorAt.row, cursorAt.col, !cursorEl.hidden, cursorAt.pen);
  }

  // Layout positions are held in 1/64 CSS pixel, so a row is a whole number of device
  // pixels only when its height in CSS pixels is such a multiple too; the highest row no
  // higher than `most` that is, or `most` when the scale allows none close by.
  function wholeLayoutRow(most, dpr) {
    for (var r = most; r > Math.max(7, most - 64); r--) {
      var units = r / dpr * 64;
      if (Math.abs(units - Math.round(units)) < 1e-6) return r;
    }
    return most;
  }

  // What the grid shows, read back from the page itself: rows and columns from 1.
  function readScreen() {
    var text = [], fgs = [], bgs = [];
    rowEls.forEach(function (row) {
      var t = '', f = [], b = [];
      Array.prototype.forEach.call(row.children, function (span) {
        var m = /^f(\d+) b(\d+)$/.exec(span.className);
        var s = span.textContent;
        t += s;
        for (var k = 0; k < s.length; k++) { f.push(+m[1]); b.push(+m[2]); }
      });
      text.push(t); fgs.push(f); bgs.push(b);
    });
    return {
      text: text, fg: fgs, bg: bgs,
      cursor: { row: +cursorEl.dataset.row, col: +cursorEl.dataset.col, visible: !cursorEl.hidden }
    };
  }

  // --- sound ----------------------------------------------------------------------------

  var audio = null, master = null, soundOn = true, nextStart = 0;
  var voices = [], scheduled = [];

  // Browsers allow sound only after a gesture: the context is made at the first key or
  // tap, in a task of its own, since making one takes longer than drawing a screen. The
  // tones of that first key wait for it; tones from before any gesture are dropped.
  var waking = null;
  function wakeAudio() {
    if (audio) {
      if (audio.state === 'suspended') audio.resume();
      return;
    }
    if (waking) return;
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    waking = [];
    setTimeout(function () {
      audio = new Context();
      master = audio.createGain();
      master.gain.value = VOLUME;
      master.connect(audio.destination);
      var early = waking;
      waking = null;
      early.forEach(function (t) { if (soundOn) schedule(t.hz, t.length); });
    }, 0);
  }

  // Each tone starts where the one before it ends, on the audio clock; a tone above hearing
  // is a rest of its length. Tones queued while no sound may play are dropped, not kept.
  function playTones() {
    var n = wasm._glx_tone_count();
    for (var i = 0; i < n; i++) {
      var hz = wasm._glx_tone_hz(i), length = wasm._glx_tone_units(i) * SECONDS_PER_UNIT;
      if (waking) waking.push({ hz: hz, length: length });
      else if (audio && soundOn) schedule(hz, length);
    }
    wasm._glx_tones_taken();
  }

  function schedule(hz, length) {
    var start = Math.max(nextStart, audio.currentTime);
    var end = start + length;
    nextStart = end;
    var heard = hz <= HIGHEST_HEARD_HZ;
    scheduled.push({ hz: hz, start: start, end: end, heard: heard });
    if (scheduled.length > 64) scheduled.shift();
    if (!heard) return;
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

  function setSound(on) {
    soundOn = on;
    soundEl.setAttribute('aria-pressed', String(on));
    soundEl.textContent = on ? 'Звук: вкл.' : 'Звук: выкл.';
    if (!on) {
      voices.slice().forEach(function (v) { v.stop(); });
      nextStart = 0;
    }
  }

  // --- keys and buttons -----------------------------------------------------------------

  // One key by name to the program; false for a name the program has no key for.
  function press(name) {
    if (!wasm) return false;
    wakeAudio();
    wasm._glx_set_clock(Date.now() / 1000);  // the time a consultation this key ends is stamped with
    var taken = wasm.ccall('glx_key', 'number', ['string'], [String(name)]) !== 0;
    if (taken) {
      render();
      playTones();
    }
    return taken;
  }

  function restart() {
    wasm._glx_start();
    render();
    playTones();  // the title's finish beep: dropped unless a gesture has woken the sound
    fit();
    screenEl.focus();
  }

  var CONTROL_KEYS = { Enter: 1, Backspace: 1, Escape: 1, ArrowLeft: 1, F1: 1, F2: 1, F3: 1 };

  document.addEventListener('keydown', function (e) {
    if (e.isComposing || e.defaultPrevented) return;
    var altGraph = e.getModifierState && e.getModifierState('AltGraph');
    // The browser's own shortcuts (Ctrl+R, Ctrl+W, Alt+…) and keys the program has not.
    if (!altGraph && (e.ctrlKey || e.metaKey || e.altKey)) return;
    // Enter and Space on a focused button belong to the button.
    var t = e.target;
    if (t && t.tagName === 'BUTTON' && (e.key === 'Enter' || e.key === ' ')) return;
    if (!CONTROL_KEYS[e.key] && Array.from(e.key).length !== 1) return;
    if (press(e.key)) e.preventDefault();
  });

  // Buttons give the keyboard back to the screen, so that Enter goes to the program next.
  function onButton(el, action) {
    el.addEventListener('click', function () {
      action();
      if (againEl.hidden) screenEl.focus();
    });
  }

  Array.prototype.forEach.call(document.querySelectorAll('[data-key]'), function (el) {
    onButton(el, function () { press(el.dataset.key); });
  });
  // The audio may start at a tap as well as at a key.
  document.addEventListener('pointerdown', wakeAudio, true);
  onButton(soundEl, function () { setSound(!soundOn); });
  onButton(document.getElementById('save'), saveRecord);
  document.getElementById('restart').addEventListener('click', restart);

  function saveRecord() {
    var text = wasm.UTF8ToString(wasm._glx_record_text());
    if (!text) {
      statusEl.textContent = 'Протокол пуст';
      return;
    }
    statusEl.textContent = '';
    var now = new Date();
    var pad = function (n) { return String(n).padStart(2, '0'); };
    var name = 'glandiax-' + now.getFullYear() + '-' + pad(now.getMonth() + 1) + '-' +
               pad(now.getDate()) + '-' + pad(now.getHours()) + pad(now.getMinutes()) + '.txt';
    var url = URL.createObjectURL(new Blob([text], { type: 'text/plain;charset=utf-8' }));
    var a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 1000);
  }

  // --- start ----------------------------------------------------------------------------

  var wantKeypad = /(?:^|[?&])keypad=1(?:&|$)/.test(location.search) ||
                   (window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
  keypadEl.hidden = !wantKeypad;
  window.addEventListener('resize', fit);
  fit();

  // This page's part of its records' identities: random, made once per page.
  function newRunId() {
    var bytes = new Uint8Array(8);
    crypto.getRandomValues(bytes);
    return Array.from(bytes, function (b) { return b.toString(16).padStart(2, '0'); }).join('');
  }
  var runId = newRunId();

  var api = {
    screen: readScreen,
    // The structured copy: one FHIR R4 QuestionnaireResponse a line for each ended consultation.
    fhir: function () { return wasm.UTF8ToString(wasm._glx_fhir_text()); },
    runId: function () { return runId; },
    key: function (name) { return press(name); },
    // The last tones scheduled, on the audio clock (seconds): {hz, start, end, heard}.
    tones: function () { return scheduled.slice(); },
    ready: null
  };
  api.ready = Promise.all([
    createGlandiax(),
    document.fonts ? document.fonts.load('16px GlxMono') : null
  ]).then(function (loaded) {
    wasm = loaded[0];
    wasm.ccall('glx_set_run_id', null, ['string'], [runId]);
    restart();
    performance.mark('glandiax-ready');
  });
  window.glandiax = api;
})();
