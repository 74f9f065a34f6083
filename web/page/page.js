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
    // Not before the page's first gesture: the browser refuses the context then.
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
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
    var now = Math.floor(Date.now() / 1000);
    wasm._glx_set_clock(now);  // the time a consultation this key ends is stamped with
    var taken = wasm.ccall('glx_key', 'number', ['string'], [String(name)]) !== 0;
    if (taken) {
      keep(String(name), now);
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

  // The record as a text file, named by the time of the save to the second, so that no two
  // saves of a day clash; the status line says what was saved under which name.
  function saveRecord() {
    var text = recordText();
    if (!text) {
      say('Протокол пуст: сохранять нечего');
      return;
    }
    var now = new Date();
    var pad = function (n) { return String(n).padStart(2, '0'); };
    var name = 'glandiax-' + now.getFullYear() + '-' + pad(now.getMonth() + 1) + '-' +
               pad(now.getDate()) + '-' + pad(now.getHours()) + pad(now.getMinutes()) +
               pad(now.getSeconds()) + '.txt';
    var url = URL.createObjectURL(new Blob([text], { type: 'text/plain;charset=utf-8' }));
    var a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 1000);
    markSaved(text);
    say('Сохранено: ' + consultations(text) + ' в файл ' + name + ' (папка загрузок браузера)');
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
    say('');  // whatever the status said was about the record before this key
    kept.keys.push([now, name]);
    store();
  }

  function store() {
    try {
      sessionStorage.setItem(STORE, JSON.stringify(kept));
    } catch (e) {
      say('Вкладка не может хранить протокол: сохраните его, прежде чем закрыть страницу');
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
    if (text) say('Восстановлено: ' + consultations(text) + ' (хранятся во вкладке, пока она открыта)');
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

  function say(text) {
    statusEl.textContent = text;
  }

  // "2 консультации": how many records the text holds, in words.
  function consultations(text) {
    var n = text.split('\n').filter(function (l) { return l.indexOf(RECORD_HEAD) === 0; }).length;
    var tens = n % 100, ones = n % 10;
    var word = tens >= 11 && tens <= 14 ? 'консультаций' :
               ones === 1 ? 'консультация' : ones >= 2 && ones <= 4 ? 'консультации' : 'консультаций';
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
      say('Протокол пуст: копировать нечего');
      return;
    }
    var copied = function () {
      markSaved(text);
      say('Скопировано: ' + consultations(text));
    };
    var failed = function () { say('Скопировать не удалось: сохраните протокол в файл'); };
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
    kept = { keys: [], saved: '' };
    try {
      sessionStorage.removeItem(STORE);
    } catch (e) { /* nothing was kept */ }
    render();
    playTones();
    fit();
    say('Новый пациент: протокол пуст');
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

  var api = {
    screen: readScreen,
    key: function (name) { return press(name); },
    // The last tones scheduled, on the audio clock (seconds): {hz, start, end, heard}.
    tones: function () { return scheduled.slice(); },
    ready: null
  };
  api.record = function () { return recordText(); };
  api.ready = fromDisk() ? pointToSingleFile() : Promise.all([
    createGlandiax(),
    document.fonts ? document.fonts.load('16px GlxMono') : null
  ]).then(function (loaded) {
    wasm = loaded[0];
    restart();
    restore();
    performance.mark('glandiax-ready');
    offerUpdates();
  });
  window.glandiax = api;
})();
