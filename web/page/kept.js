// The shapes a tab keeps its consultations in, checked as they are read back: pure, so that a store of any shape is met without an exception.
export const VERSION = 3;
var RUN = /^[0-9a-f]{16}$/;

// The tab's state as stored (a string, or null): the state, or null where it is none of
// this store's; `old` where it is a store of the page before records were kept.
export function parseMeta(stored) {
  var was = null;
  try {
    was = JSON.parse(stored || 'null');
  } catch (e) {
    return { meta: null, unread: stored !== null && stored !== '' };
  }
  if (!was || typeof was !== 'object' || Array.isArray(was)) return { meta: null, unread: was !== null };
  if (was.v !== VERSION) return { meta: null, unread: true, old: Array.isArray(was.keys) };
  var seg = was.seg || {};
  var ok = typeof was.tab === 'string' && RUN.test(was.tab) && typeof was.stamp === 'string' &&
           typeof was.run === 'string' && RUN.test(was.run) &&
           (seg.from === 'title' || seg.from === 'menu') && count(seg.entries) && count(seg.numbered) &&
           count(was.chunks) && was.chunks >= 1;
  if (!ok) return { meta: null, unread: true };
  var saved = was.saved || {};
  return { meta: {
    v: VERSION, tab: was.tab, stamp: was.stamp, run: was.run,
    seg: { from: seg.from, entries: seg.entries, numbered: seg.numbered },
    chunks: was.chunks, underWay: was.underWay === true,
    saved: { text: typeof saved.text === 'string' ? saved.text : '', fhir: count(saved.fhir) ? saved.fhir : 0 }
  }, unread: false };
}

function count(n) { return Number.isInteger(n) && n >= 0; }

// A chunk of keys as stored: [[second, name or null for "Начать снова"], ...], or null.
export function parseKeys(stored) {
  var keys = null;
  try {
    keys = JSON.parse(stored || 'null');
  } catch (e) {
    return null;
  }
  if (!Array.isArray(keys)) return null;
  var good = keys.every(function (k) {
    return Array.isArray(k) && k.length === 2 && Number.isFinite(k[0]) &&
           (k[1] === null || typeof k[1] === 'string');
  });
  return good ? keys : null;
}

// A record as stored, or null.
export function parseEntry(e) {
  if (!e || typeof e !== 'object') return null;
  var ok = count(e.number) && e.number > 0 && count(e.revision) && typeof e.id === 'string' &&
           Number.isFinite(e.seconds) && Number.isInteger(e.offset) &&
           typeof e.text === 'string' && e.text !== '' && typeof e.fhir === 'string';
  return ok ? { number: e.number, revision: e.revision, id: e.id, seconds: e.seconds,
                offset: e.offset, text: e.text, fhir: e.fhir } : null;
}

// A short mark of a text: whether it changed since, without keeping it.
export function mark(text) {
  var h = 0x811c9dc5;
  for (var i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 0x01000193);
  return text.length + ':' + (h >>> 0).toString(16);
}

