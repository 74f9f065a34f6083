// The page script: feeds keys from the keyboard, the buttons and the keypad to the program
// compiled to WebAssembly, draws the screen it shows as 25 rows of text, and plays its
// tones through WebAudio. The program holds every rule; this file only presents.
(function () {
  'use strict';

  var ROWS = 25, COLS = 80, CELLS = ROWS * COLS;
  // The row height to the font size; the smallest font the grid takes (CSS px) before it
  // pans rather than shrinks further.
  var ROW_TO_FONT = 1.2, LEAST_FONT_PX = 12;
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
  var mainEl = document.getElementById('glx');
  var rowEls = [];
  for (var r = 0; r < ROWS; r++) {
    var row = document.createElement('div');
    row.className = 'row';
    rowsEl.appendChild(row);
    rowEls.push(row);
  }

  var wasm = null;      // the module, once loaded
  var rowPx = 16;       // a row's height in device pixels
  var cellCss = 9.6;    // a cell's width in CSS pixels, as this browser lays the font out
  var cursorAt = { row: 0, col: 0, pen: -1 };
  var rowText = [];     // each row's characters, as last drawn
  var changedRows = 0;  // the rows the last drawing changed, bit r-1 for row r

  // Where the program's snapshot holds each of its parts, in bytes, and the numbers its
  // state is told by: the program's own layout (glx_snapshot_layout), its int32 fields in
  // this order, read once the module is loaded.
  var LAYOUT_FIELDS = ['rows', 'cols', 'ch', 'fg', 'bg', 'cursor_row', 'cursor_col',
                       'cursor_visible', 'pen', 'changed_rows', 'ended', 'waits_answer'];
  var layout = null;
  function readLayout() {
    var p = wasm._glx_snapshot_layout() >> 2, out = {};
    LAYOUT_FIELDS.forEach(function (name, i) { out[name] = wasm.HEAP32[p + i]; });
    if (out.rows !== ROWS || out.cols !== COLS)
      throw new Error('the program\'s screen is ' + out.rows + ' × ' + out.cols);
    return out;
  }

  // --- the screen -----------------------------------------------------------------------

  // Redraws the rows the snapshot marks as changed: one span per run of one colour pair.
  function render() {
    var p = wasm._glx_snapshot(), at = layout;
    var int = function (offset) { return wasm.HEAP32[(p + offset) >> 2]; };
    var ch = wasm.HEAPU16.subarray((p + at.ch) >> 1, ((p + at.ch) >> 1) + CELLS);
    var fg = wasm.HEAPU8.subarray(p + at.fg, p + at.fg + CELLS);
    var bg = wasm.HEAPU8.subarray(p + at.bg, p + at.bg + CELLS);
    var changed = int(at.changed_rows), ended = int(at.ended);
    changedRows = changed;
    for (var r = 0; r < ROWS; r++) {
      if (!(changed & (1 << r))) continue;
      rowText[r] = String.fromCharCode.apply(null, ch.subarray(r * COLS, (r + 1) * COLS));
      showReadingRow(r);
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
    placeCursor(int(at.cursor_row), int(at.cursor_col), int(at.cursor_visible) !== 0, int(at.pen));
    keepInView();
    againEl.hidden = ended === 0;
    if (ended !== 0) document.getElementById('restart').focus();
  }

  // The cursor is a bar over the bottom of its cell in the pen's colour; it blinks for a
  // while after each key (see the cursor's section).
  function placeCursor(row, col, visible, pen) {
    cursorEl.hidden = !visible;
    cursorEl.dataset.row = row;
    cursorEl.dataset.col = col;
    if (pen !== cursorAt.pen) cursorEl.className = 'c' + pen;
    cursorAt = { row: row, col: col, pen: pen };
    var dpr = window.devicePixelRatio || 1;
    var height = Math.max(1, Math.round(rowPx * 2 / 16));
    var top = (row - 1) * rowPx + Math.round(rowPx * 13 / 16);
    cursorEl.style.transform = 'translate(' + (col - 1) * cellCss + 'px,' + top / dpr + 'px)';
    cursorEl.style.width = cellCss + 'px';
    cursorEl.style.height = height / dpr + 'px';
  }

  // --- the layout -----------------------------------------------------------------------

  // The grid's size: the largest 80 x 25 box that fits beside the controls (and the keypad,
  // which goes beside the grid in landscape and under it otherwise), its rows a whole number
  // of device pixels high so that the cells of one row meet those of the next without a
  // seam. The width comes from the font's advance as this browser lays it out (some engines
  // round each glyph to whole pixels). Where that box would make the text smaller than
  // LEAST_FONT_PX, or smaller than it was before the page was zoomed in, the grid keeps the
  // larger text and its box pans (keepInView keeps the cursor's part of it in sight).
  var probeEl = document.createElement('span');
  probeEl.className = 'probe';
  probeEl.setAttribute('aria-hidden', 'true');
  probeEl.textContent = '\u2500\u0416\u0448M0 W\u2592'.repeat(COLS / 8);  // a row's worth
  screenEl.appendChild(probeEl);

  // A cell's width in CSS pixels at a font size.
  function advanceAt(fontPx) {
    probeEl.style.fontSize = fontPx + 'px';
    return probeEl.getBoundingClientRect().width / COLS;
  }

  function fit(again) {
    var dpr = window.devicePixelRatio || 1;
    var beside = !keypadEl.hidden && window.innerWidth > window.innerHeight;
    mainEl.classList.toggle('beside', beside);
    var keypadW = beside ? keypadEl.offsetWidth : 0;
    var spare = controlsEl.offsetHeight + (keypadEl.hidden || beside ? 0 : keypadEl.offsetHeight) +
                (againEl.hidden || beside ? 0 : againEl.offsetHeight);
    var pageWidth = document.documentElement.clientWidth;
    var width = Math.max(1, pageWidth - keypadW);
    var height = Math.max(1, window.innerHeight - spare);
    var perFontPx = advanceAt(100) / 100;
    // The largest row (device pixels) for a box of width x height CSS pixels.
    var largest = function (w, h) {
      return Math.floor(Math.min(h * dpr / ROWS, w * dpr * ROW_TO_FONT / (COLS * perFontPx)));
    };
    var fits = largest(width, height);
    var least = Math.ceil(LEAST_FONT_PX * ROW_TO_FONT * dpr);
    var zoomBy = zoomedBy(dpr);
    var wanted = Math.max(fits, least, zoomBy > 1 ?
                          largest(width * zoomBy, height * zoomBy + spare * (zoomBy - 1)) : 0);
    var row = wholeLayoutRow(wanted, dpr, wanted === fits ? 0 : least);
    var cell = advanceAt(row / dpr / ROW_TO_FONT);
    // Rounded advances may make the measured row wider than the estimate: a row less.
    while (wanted === fits && row > least && cell * COLS > width + 0.01) {
      var next = wholeLayoutRow(row - 1, dpr, least);
      if (next >= row) break;
      row = next;
      cell = advanceAt(row / dpr / ROW_TO_FONT);
    }
    rowPx = row;
    cellCss = cell;
    var rowCss = rowPx / dpr;
    screenEl.style.setProperty('--row', rowCss + 'px');
    screenEl.style.fontSize = rowCss / ROW_TO_FONT + 'px';
    rowsEl.style.width = cell * COLS + 'px';
    rowsEl.style.height = rowCss * ROWS + 'px';
    screenEl.style.width = Math.min(cell * COLS, width) + 'px';
    screenEl.style.height = Math.min(rowCss * ROWS, height) + 'px';
    screenEl.classList.toggle('pans', cell * COLS > width + 0.01 || rowCss * ROWS > height + 0.01);
    if (wasm) {
      placeCursor(cursorAt.row, cursorAt.col, !cursorEl.hidden, cursorAt.pen);
      keepInView();
    }
    // The old layout's scroll bar, gone with it, left the page wider than measured.
    if (again !== true && document.documentElement.clientWidth !== pageWidth) fit(true);
  }

  // How far the page is zoomed in since it was first laid out on this screen: zoom changes
  // the device pixel ratio while the window keeps its size in device pixels; a change of
  // both (a window moved to another screen, a device emulated) starts afresh.
  var zoom = { by: 1, dpr: 0, w: 0, h: 0 };
  function zoomedBy(dpr) {
    var w = window.innerWidth * dpr, h = window.innerHeight * dpr;
    if (dpr !== zoom.dpr) {
      var same = function (a, b) { return Math.abs(a - b) <= Math.max(2, b * 0.02); };
      zoom.by = zoom.dpr && same(w, zoom.w) && same(h, zoom.h) ? zoom.by * dpr / zoom.dpr : 1;
      zoom.dpr = dpr;
    }
    zoom.w = w;
    zoom.h = h;
    return zoom.by;
  }

  // Where the grid pans, the cursor's cell stays in its box, with the start of its row and
  // the rows above it (the question) as far as the box allows.
  function keepInView() {
    if (!screenEl.classList.contains('pans')) return;
    var rowCss = rowPx / (window.devicePixelRatio || 1);
    var left = 0, top = 0;
    if (!cursorEl.hidden) {
      var x = (cursorAt.col + 1) * cellCss, y = (cursorAt.row + 1) * rowCss;
      left = Math.max(0, x - screenEl.clientWidth);
      top = Math.max(0, Math.min(y, ROWS * rowCss) - screenEl.clientHeight);
    }
    screenEl.scrollLeft = left;
    screenEl.scrollTop = top;
  }

  // Layout positions are held in 1/64 CSS pixel, so a row is a whole number of device
  // pixels only when its height in CSS pixels is such a multiple too; the highest row no
  // higher than `most` that is, or `most` when the scale allows none close by. With `least`,
  // none lower than that: the lowest such row from `least` up instead.
  function wholeLayoutRow(most, dpr, least) {
    var whole = function (r) {
      var units = r / dpr * 64;
      return Math.abs(units - Math.round(units)) < 1e-6;
    };
    var floor = Math.max(7, most - 64, least || 0);
    for (var r = most; r >= floor; r--) if (whole(r)) return r;
    if (least) for (r = Math.max(most, least); r < least + 64; r++) if (whole(r)) return r;
    return Math.max(most, least || 0);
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

  // --- for screen readers ----------------------------------------------------------------

  // The grid as a reader walks it: each row that holds words, without its padding and with
  // its rules (runs of box-drawing characters) left out. The drawn rows are hidden from
  // readers; these stand in for them.
  var readingEl = document.getElementById('reading');
  var spokenEl = document.getElementById('spoken');
  var readingRows = [];
  for (r = 0; r < ROWS; r++) {
    var para = document.createElement('p');
    para.hidden = true;
    readingEl.appendChild(para);
    readingRows.push(para);
  }

  var RULES = /[\u2500-\u259f]+/g;
  function words(text) {
    return (text || '').replace(RULES, ' ').replace(/\s+/g, ' ').trim();
  }

  function showReadingRow(r) {
    var w = words(rowText[r]);
    readingRows[r].textContent = w;
    readingRows[r].hidden = !w;
  }

  // What the engine is doing: an overlay open, and what it waits for (Engine::Waits; an
  // answer: layout.waits_answer).
  function engineState() {
    var s = wasm._glx_state();
    return { overlay: (s & 1) !== 0, waits: s >> 1 };
  }

  var OVERLAY_NAMES = { F1: 'Справка', F3: 'Запись консультации' };
  var overlayName = '';
  var answerFrom = 0;  // the cell where the answer being typed begins

  function cursorCell() { return (cursorAt.row - 1) * COLS + cursorAt.col - 1; }

  // The answer typed so far: the cells from where it began to the cursor.
  function typedAnswer() {
    return rowText.join('').slice(answerFrom, Math.max(answerFrom, cursorCell())).trim();
  }

  // The question's rows: the cursor's row and the rows with words right above it.
  function questionRows() {
    var rows = [];
    for (var r = cursorAt.row - 1; r >= 0 && rows.length < 4 && words(rowText[r]); r--)
      rows.unshift(r);
    return rows;
  }

  // The polite live region says what a key changed, in words: a new screen's changed rows
  // with its question last, the answer typed, or an overlay opened, turned or closed.
  function say(lines) {
    lines = lines.filter(Boolean);
    if (!lines.length) return;
    spokenEl.replaceChildren.apply(spokenEl, lines.map(function (line) {
      var el = document.createElement('p');
      el.textContent = line;
      return el;
    }));
  }

  function sayScreen(rowsChanged) {
    var question = cursorEl.hidden ? [] : questionRows();
    var lines = [];
    for (var r = 0; r < ROWS; r++)
      if ((rowsChanged & (1 << r)) && question.indexOf(r) < 0) lines.push(words(rowText[r]));
    question.forEach(function (q) { lines.push(words(rowText[q])); });
    say(lines);
  }

  function sayAfterKey(key, before) {
    var now = engineState();
    if (now.overlay && !before.overlay) {
      overlayName = OVERLAY_NAMES[key] || '';
      sayScreen(changedRows);
    } else if (now.overlay) {
      if (OVERLAY_NAMES[key]) overlayName = OVERLAY_NAMES[key];
      if (changedRows) sayScreen(changedRows);
    } else if (before.overlay) {
      say([overlayName + ' закрыта'].concat(questionRows().map(function (q) {
        return words(rowText[q]);
      })));
      answerFrom = Math.min(answerFrom, cursorCell());
    } else if (before.waits === layout.waits_answer && now.waits === layout.waits_answer &&
               key !== 'Enter' && key !== 'F2') {
      if (!changedRows) return;
      var typed = typedAnswer();
      say([typed ? 'Ответ: ' + typed : 'Ответ стёрт']);
    } else if (changedRows) {
      sayScreen(changedRows);
      answerFrom = cursorCell();
    }
  }

  // An answer being typed at a question: Enter belongs to it even on a focused button.
  function typingAnswer() {
    if (!wasm) return false;
    var now = engineState();
    return !now.overlay && now.waits === layout.waits_answer && typedAnswer() !== '';
  }

  // --- the cursor's blink -------------------------------------------------------------------

  // The cursor blinks for a few seconds after each key and then stays lit, so that a page
  // left at a question costs the browser no painting; it never blinks in a hidden tab or
  // where the reader asks for reduced motion.
  var BLINK_PHASE_MS = 267, BLINK_FOR_MS = 5000;
  var blinkTimer = 0, blinkUntil = 0;
  var stillMotion = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;

  function lightCursor() {
    clearTimeout(blinkTimer);
    blinkTimer = 0;
    cursorEl.classList.remove('off');
  }

  function wakeBlink() {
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

  document.addEventListener('visibilitychange', function () {
    if (document.hidden) lightCursor();
  });

  // --- sound ----------------------------------------------------------------------------

  var audio = null, master = null, soundOn = true, nextStart = 0;
  var voices = [], scheduled = [];

  // Browsers allow sound only after a gesture: the context is made at the user's first key
  // or tap (a key given through the page API is none), and tones from before that are
  // dropped. A new context starts its clock a moment later: the tones of that first key
  // wait until it runs, and the first one is set a little ahead of the clock, so that no
  // engine cuts its start. Tones still waiting after STALE_MS are dropped, not played late.
  var LEAD_S = 0.05, STALE_MS = 1000;
  var waking = null;
  function wakeAudio(e) {
    if (e && e.isTrusted === false) return;
    if (audio) {
      if (audio.state === 'suspended') audio.resume();
      return;
    }
    if (waking) return;
    // Not before the page's first gesture: the browser refuses the context then.
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    waking = [];
    audio = new Context();
    master = audio.createGain();
    master.gain.value = VOLUME;
    master.connect(audio.destination);
    var started = function () {
      if (audio.state !== 'running' || !waking) return;
      var early = waking;
      waking = null;
      var now = performance.now();
      early.forEach(function (t) {
        if (soundOn && now - t.at < STALE_MS) schedule(t.hz, t.length);
      });
    };
    audio.onstatechange = started;
    if (audio.state !== 'running') audio.resume().then(started, function () {});
    setTimeout(started, 0);
  }

  // Each tone starts where the one before it ends, on the audio clock; a tone above hearing
  // is a rest of its length. Tones queued while no sound may play are dropped, not kept.
  function playTones() {
    var n = wasm._glx_tone_count();
    for (var i = 0; i < n; i++) {
      var hz = wasm._glx_tone_hz(i), length = wasm._glx_tone_units(i) * SECONDS_PER_UNIT;
      if (waking) waking.push({ hz: hz, length: length, at: performance.now() });
      else if (audio && soundOn) schedule(hz, length);
    }
    wasm._glx_tones_taken();
  }

  function schedule(hz, length) {
    var clock = audio.currentTime;
    var start = Math.max(nextStart, clock + (nextStart > clock ? 0 : LEAD_S));
    var end = start + length;
    nextStart = end;
    var heard = hz <= HIGHEST_HEARD_HZ;
    scheduled.push({ hz: hz, start: start, end: end, heard: heard, clock: clock,
                     running: audio.state === 'running' });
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
    var now = Math.floor(Date.now() / 1000);
    wasm._glx_set_clock(now);  // the time a consultation this key ends is stamped with
    var before = engineState();
    var taken = wasm.ccall('glx_key', 'number', ['string'], [String(name)]) !== 0;
    if (taken) {
      keep(String(name), now);
      render();
      playTones();
      sayAfterKey(String(name), before);
      wakeBlink();
    }
    return taken;
  }

  function restart() {
    wasm._glx_start();
    render();
    playTones();  // the title's finish beep: dropped unless a gesture has woken the sound
    fit();
    sayScreen((1 << ROWS) - 1);
    wakeBlink();
    screenEl.focus({ preventScroll: true });
  }

  var CONTROL_KEYS = { Enter: 1, Backspace: 1, Escape: 1, ArrowLeft: 1, F1: 1, F2: 1, F3: 1,
                       PageUp: 1, PageDown: 1, ArrowUp: 1, ArrowDown: 1 };

  document.addEventListener('keydown', function (e) {
    if (e.isComposing || e.defaultPrevented) return;
    var altGraph = e.getModifierState && e.getModifierState('AltGraph');
    // The browser's own shortcuts (Ctrl+R, Ctrl+W, Alt+…) and keys the program has not.
    if (!altGraph && (e.ctrlKey || e.metaKey || e.altKey)) return;
    // Enter and Space on a focused button belong to the button, but for the Enter that ends
    // an answer being typed.
    var t = e.target;
    if (t && t.tagName === 'BUTTON' && (e.key === 'Enter' || e.key === ' ') &&
        !(e.key === 'Enter' && typingAnswer())) return;
    if (!CONTROL_KEYS[e.key] && Array.from(e.key).length !== 1) return;
    if (press(e.key)) e.preventDefault();
  });

  // Buttons give the keyboard back to the screen, so that Enter goes to the program next.
  function onButton(el, action) {
    el.addEventListener('click', function () {
      action();
      if (againEl.hidden) screenEl.focus({ preventScroll: true });
    });
  }

  Array.prototype.forEach.call(document.querySelectorAll('[data-key]'), function (el) {
    onButton(el, function () { press(el.dataset.key); });
  });
  // The audio starts at the user's first key or tap, before the key itself is taken.
  ['keydown', 'pointerdown', 'touchend', 'click'].forEach(function (type) {
    document.addEventListener(type, wakeAudio, true);
  });
  onButton(soundEl, function () { setSound(!soundOn); });
  onButton(document.getElementById('save'), saveRecord);
  onButton(document.getElementById('save-fhir'), saveFhir);
  document.getElementById('restart').addEventListener('click', restart);

  // The record as a text file, named by the time of the save to the second, so that no two
  // saves of a day clash; the status line says what was saved under which name.
  // A file the browser saves to its downloads folder, named by the time of the save.
  function download(text, extension, type) {
    var now = new Date();
    var pad = function (n) { return String(n).padStart(2, '0'); };
    var name = 'glandiax-' + now.getFullYear() + '-' + pad(now.getMonth() + 1) + '-' +
               pad(now.getDate()) + '-' + pad(now.getHours()) + pad(now.getMinutes()) +
               pad(now.getSeconds()) + extension;
    var url = URL.createObjectURL(new Blob([text], { type: type }));
    var a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 1000);
    return name;
  }

  function saveRecord() {
    var text = recordText();
    if (!text) {
      tell('Протокол пуст: сохранять нечего');
      return;
    }
    var name = download(text, '.txt', 'text/plain;charset=utf-8');
    markSaved(text);
    tell('Сохранено: ' + consultations(text) + ' в файл ' + name + ' (папка загрузок браузера)');
  }

  // The structured copy of the ended consultations: FHIR R4 QuestionnaireResponse, one a
  // line (NDJSON), for a clinic's systems.
  function saveFhir() {
    var text = wasm ? wasm.UTF8ToString(wasm._glx_fhir_text()) : '';
    var count = text ? text.split('\n').length - 1 : 0;
    if (!count) {
      tell('Законченных консультаций нет: сохранять нечего');
      return;
    }
    var name = download(text, '.ndjson', 'application/fhir+ndjson;charset=utf-8');
    tell('Сохранено в формате FHIR: ' + counted(count, 'ресурс', 'ресурса', 'ресурсов') + ' в файл ' +
        name + ' (папка загрузок браузера)');
  }

  // --- the tab's consultations, kept ------------------------------------------------------

  // Every key the program took since the page first started, with the second it came, and
  // each "Начать снова" between them (a key of null), in this tab's session storage: a
  // reload replays them, silently, to the same record and the same screen. Session storage
  // is this tab's alone and goes when the tab closes. `saved` is the record as it was last
  // saved, printed or copied (its dates masked, see unsaved()).
  var STORE = 'glandiax.tab';
  var kept = { keys: [], saved: '' };

  function keep(name, now) {
    tell('');  // whatever the status said was about the record before this key
    kept.keys.push([now, name]);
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

  function restore() {
    var was = null;
    try {
      was = JSON.parse(sessionStorage.getItem(STORE) || 'null');
    } catch (e) {
      was = null;
    }
    if (!was || !Array.isArray(was.keys) || was.keys.length === 0) return;
    if (typeof was.run === 'string' && /^[0-9a-f]{16}$/.test(was.run)) useRunId(was.run);
    was.keys.forEach(function (k) {
      if (k[1] === null) {
        wasm._glx_start();
      } else {
        wasm._glx_set_clock(k[0]);
        wasm.ccall('glx_key', 'number', ['string'], [String(k[1])]);
      }
    });
    wasm._glx_tones_taken();  // a replay is silent
    kept = { keys: was.keys, saved: typeof was.saved === 'string' ? was.saved : '' };
    render();
    fit();
    var text = recordText();
    if (text) tell('Восстановлено: ' + consultations(text) + ' (хранятся во вкладке, пока она открыта)');
  }

  document.getElementById('restart').addEventListener('click', function () {
    kept.keys.push([Math.floor(Date.now() / 1000), null]);
    store();
  });

  // --- the record: status, copy, print, a new patient ---------------------------------------

  var RECORD_HEAD = 'GLANDIAX: консультация';

  function recordText() {
    return wasm ? wasm.UTF8ToString(wasm._glx_record_text()) : '';
  }

  // The status line under the buttons: what was saved, copied or restored.
  function tell(text) {
    statusEl.textContent = text;
  }

  // "2 консультации": how many records the text holds, in words.
  function consultations(text) {
    var n = text.split('\n').filter(function (l) { return l.indexOf(RECORD_HEAD) === 0; }).length;
    return counted(n, 'консультация', 'консультации', 'консультаций');
  }

  // A number with its noun in the form Russian gives it: 1 and 21 one, 2–4 another, the rest a third.
  function counted(n, one, few, many) {
    var tens = n % 100, ones = n % 10;
    var word = tens >= 11 && tens <= 14 ? many : ones === 1 ? one : ones >= 2 && ones <= 4 ? few : many;
    return n + ' ' + word;
  }

  // The consultation under way is stamped with the time of the last key, so its heading
  // moves on with every key; the record counts as unchanged while only its dates do.
  function masked(text) {
    return text.split('\n').map(function (l) {
      return l.indexOf(RECORD_HEAD) === 0 ? l.replace(/\d{4}-\d\d-\d\d \d\d:\d\d/g, '') : l;
    }).join('\n');
  }

  function unsaved() {
    var text = recordText();
    return text !== '' && masked(text) !== kept.saved;
  }

  function markSaved(text) {
    kept.saved = masked(text);
    store();
  }

  var leaving = false;  // set when the page reloads itself for a new version: nothing is lost
  window.addEventListener('beforeunload', function (e) {
    // A page never touched may not ask (the browser refuses, and says so on its console).
    var touched = !navigator.userActivation || navigator.userActivation.hasBeenActive;
    if (leaving || !touched || !unsaved()) return;
    e.preventDefault();
    e.returnValue = '';
  });

  function copyRecord() {
    var text = recordText();
    if (!text) {
      tell('Протокол пуст: копировать нечего');
      return;
    }
    var copied = function () {
      markSaved(text);
      tell('Скопировано: ' + consultations(text));
    };
    var failed = function () { tell('Скопировать не удалось: сохраните протокол в файл'); };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).then(copied, function () {
        if (copyBySelection(text)) copied(); else failed();
      });
    } else if (copyBySelection(text)) {
      copied();
    } else {
      failed();
    }
  }

  // Where the clipboard API is refused, the older way: the text selected and copied.
  function copyBySelection(text) {
    var area = document.createElement('textarea');
    area.value = text;
    area.setAttribute('readonly', '');
    area.className = 'offscreen';
    document.body.appendChild(area);
    area.select();
    var ok = false;
    try {
      ok = document.execCommand('copy');
    } catch (e) {
      ok = false;
    }
    area.remove();
    screenEl.focus();
    return ok;
  }

  // The printed sheet: the program and the time printed, lines to fill in by hand for the
  // patient, then each consultation's record as its text has it, line by line (a long line
  // wraps under its own text), and the doctor's lines at the end. The style sheet prints it
  // instead of the page, from the button and from the browser's own menu alike.
  var sheetEl = null;

  function buildSheet() {
    var text = recordText();
    if (!sheetEl) {
      sheetEl = document.createElement('div');
      sheetEl.id = 'sheet';
      document.body.appendChild(sheetEl);
    }
    var now = new Date();
    var pad = function (n) { return String(n).padStart(2, '0'); };
    var printed = pad(now.getDate()) + '.' + pad(now.getMonth() + 1) + '.' + now.getFullYear() +
                  ' ' + pad(now.getHours()) + ':' + pad(now.getMinutes());
    var parts = [];
    var el = function (tag, cls, content) {
      var e = document.createElement(tag);
      if (cls) e.className = cls;
      if (content !== undefined) e.textContent = content;
      return e;
    };
    var head = el('header');
    head.appendChild(el('h1', '', 'GLANDIAX ' + (wasm ? wasm.UTF8ToString(wasm._glx_version()) : '') +
                               ' — протокол консультаций'));
    head.appendChild(el('p', 'printed', 'Напечатано: ' + printed));
    parts.push(head);
    var fill = function (label) { return el('p', 'fill', label + ' ' + '_'.repeat(Math.max(8, 56 - label.length))); };
    parts.push(fill('Пациент (фамилия, имя, отчество):'));
    parts.push(fill('Дата рождения:'));
    var groups = [];
    text.split('\n').forEach(function (line) {
      if (line.indexOf(RECORD_HEAD) === 0 || groups.length === 0) groups.push([]);
      groups[groups.length - 1].push(line);
    });
    if (!text) parts.push(el('p', 'none', 'Консультаций не было.'));
    else groups.forEach(function (lines) {
      while (lines.length && lines[lines.length - 1].trim() === '') lines.pop();
      var section = el('section', 'consultation');
      lines.forEach(function (line) {
        var lineEl = el('div', 'line', line);
        // A wrapped line continues under its text: past its indent and its "12. ".
        var lead = /^( *)(\d+\. )?/.exec(line);
        var hang = lead[1].length + (lead[2] ? lead[2].length : 2);
        lineEl.style.paddingLeft = hang + 'ch';
        lineEl.style.textIndent = -hang + 'ch';
        section.appendChild(lineEl);
      });
      parts.push(section);
    });
    var foot = el('footer');
    foot.appendChild(fill('Врач (фамилия, имя, отчество):'));
    foot.appendChild(fill('Подпись:'));
    foot.appendChild(fill('Дата:'));
    parts.push(foot);
    sheetEl.replaceChildren.apply(sheetEl, parts);
    return text;
  }

  window.addEventListener('beforeprint', function () {
    var text = buildSheet();
    if (text) markSaved(text);
  });
  // What happens once the print dialog closes (a new patient after "Печать" there).
  var afterPrint = null;
  window.addEventListener('afterprint', function () {
    var then = afterPrint;
    afterPrint = null;
    if (then) then();
  });

  function printRecord(then) {
    afterPrint = then || null;
    buildSheet();
    window.print();
  }

  // A new patient: this patient's consultations go, from the page and from the tab's
  // storage, and the program starts again at its title; first, while they are unsaved, the
  // doctor is offered to save or print them.
  var unsavedEl = document.getElementById('unsaved');

  function newPatient() {
    if (unsaved() && unsavedEl.showModal) {
      unsavedEl.showModal();
      return;
    }
    startNewPatient();
  }

  function startNewPatient() {
    wasm._glx_new_patient();
    useRunId(newRunId());  // a new patient's records share no identity with the last one's
    kept = { keys: [], saved: '' };
    try {
      sessionStorage.removeItem(STORE);
    } catch (e) { /* nothing was kept */ }
    render();
    playTones();
    fit();
    tell('Новый пациент: протокол пуст');
    screenEl.focus();
  }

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

  onButton(document.getElementById('copy'), copyRecord);
  onButton(document.getElementById('print'), function () { printRecord(null); });
  document.getElementById('new-patient').addEventListener('click', function () {
    if (wasm) newPatient();
  });

  // --- the layout holds ---------------------------------------------------------------------

  // The rows under the screen change height as they wrap, show or go ("Начать снова", the
  // keypad, a long status): the screen is fitted again each time, so that every button
  // stays inside the window.
  if (window.ResizeObserver) {
    var refit = new ResizeObserver(function () { fit(); });
    [controlsEl, keypadEl, againEl].forEach(function (el) { refit.observe(el); });
  }

  // --- from the disk, installed, offline ------------------------------------------------------

  // The site's page loads its module's .wasm beside it, which a browser does not fetch for a
  // page opened from the disk; glandiax.html holds everything and works there.
  function fromDisk() {
    return location.protocol === 'file:' && document.querySelector('script[src]') !== null;
  }

  function pointToSingleFile() {
    document.getElementById('glx').hidden = true;
    document.getElementById('from-disk').hidden = false;
    return Promise.resolve();
  }

  // The served site is an installable web app (its manifest is named here, as a page from
  // the disk may not read it) and keeps its files through its service worker. A new
  // version installs beside the one running and waits: the page offers it, and takes it
  // only when asked (a reload, which restores the consultations from the tab).
  function offerUpdates() {
    if (!/^https?:$/.test(location.protocol) || document.querySelector('script[src]') === null)
      return;
    var manifest = document.createElement('link');
    manifest.rel = 'manifest';
    manifest.href = 'manifest.webmanifest';
    document.head.appendChild(manifest);
    if (!('serviceWorker' in navigator)) return;
    var updateEl = document.getElementById('update');
    var offer = function (worker) {
      updateEl.hidden = false;
      updateEl.disabled = false;
      updateEl.onclick = function () {
        leaving = true;
        worker.postMessage('glandiax-update');
      };
    };
    navigator.serviceWorker.addEventListener('controllerchange', function () {
      if (leaving) location.reload();
    });
    navigator.serviceWorker.register('sw.js').then(function (reg) {
      if (reg.waiting && navigator.serviceWorker.controller) offer(reg.waiting);
      reg.addEventListener('updatefound', function () {
        var worker = reg.installing;
        worker.addEventListener('statechange', function () {
          if (worker.state === 'installed' && navigator.serviceWorker.controller) offer(worker);
        });
      });
    }, function () { /* no worker: the page works as before, online */ });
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
  function useRunId(id) {
    runId = id;
    if (wasm) wasm.ccall('glx_set_run_id', null, ['string'], [runId]);
  }

  var api = {
    screen: readScreen,
    // The structured copy: one FHIR R4 QuestionnaireResponse a line for each ended consultation.
    fhir: function () { return wasm.UTF8ToString(wasm._glx_fhir_text()); },
    runId: function () { return runId; },
    key: function (name) { return press(name); },
    // The last tones scheduled, on the audio clock (seconds): {hz, start, end, heard}, with
    // the clock when each was scheduled and whether the audio was running then.
    tones: function () { return scheduled.slice(); },
    ready: null
  };
  api.record = function () { return recordText(); };
  // Until the program is loaded the grid says so and the buttons wait.
  var loadingEl = document.getElementById('loading');
  api.ready = fromDisk() ? pointToSingleFile() : Promise.all([
    createGlandiax(),
    document.fonts ? document.fonts.load('16px GlxMono') : null
  ]).then(function (loaded) {
    wasm = loaded[0];
    layout = readLayout();
    useRunId(runId);
    loadingEl.remove();
    mainEl.removeAttribute('aria-busy');
    Array.prototype.forEach.call(document.querySelectorAll('#controls button, #keypad button'),
                                 function (b) { b.disabled = false; });
    restart();
    restore();
    performance.mark('glandiax-ready');
    offerUpdates();
  }, function (error) {
    loadingEl.textContent = 'Программа не загрузилась: ' + error;
    mainEl.removeAttribute('aria-busy');
    throw error;
  });
  window.glandiax = api;
})();
