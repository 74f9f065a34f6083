// The pixel ratio each screen was last seen at unzoomed, kept in local storage over visits: where a browser scales its screen, window and ratio alike with its zoom, the one sign of a zoom the site's own (set on an earlier visit) left for the next load.
//
// What is kept (RATIOS): a JSON array of at most MOST_SCREENS [device width, device height,
// ratio], the screen last seen first. A screen's size in device pixels (its size in CSS
// pixels times the ratio) is the same at any zoom, to the rounding of its CSS pixels.
// Where the storage is none, full or refused, nothing is kept and nothing read.
var RATIOS = 'glandiax.ratios', MOST_SCREENS = 4;

// The screens as stored (a string, or null): the entries that are whole, in order; none
// where the store is of another shape.
export function parseRatios(stored) {
  var list = null;
  try {
    list = JSON.parse(stored || 'null');
  } catch (e) {
    return [];
  }
  if (!Array.isArray(list)) return [];
  return list.filter(function (s) {
    return Array.isArray(s) && s.length === 3 && Number.isInteger(s[0]) && Number.isInteger(s[1]) &&
           s[0] > 0 && s[1] > 0 && s[0] <= 1e5 && s[1] <= 1e5 &&
           Number.isFinite(s[2]) && s[2] >= 0.25 && s[2] <= 16;
  }).slice(0, MOST_SCREENS);
}

// The entry for a screen of w x h device pixels (each side to `by` pixels, the rounding),
// or -1.
function find(list, w, h, by) {
  for (var i = 0; i < list.length; i++)
    if (Math.abs(list[i][0] - w) <= by && Math.abs(list[i][1] - h) <= by) return i;
  return -1;
}

// The ratio a screen of w x h device pixels was seen at, or 0.
export function ratioFor(list, w, h, by) {
  var i = find(list, w, h, by);
  return i < 0 ? 0 : list[i][2];
}

// The list with the screen's ratio first, its entry before (if any) gone, the oldest
// dropped beyond MOST_SCREENS.
export function withRatio(list, w, h, by, ratio) {
  var i = find(list, w, h, by);
  var rest = list.filter(function (s, j) { return j !== i; });
  return [[Math.round(w), Math.round(h), Math.round(ratio * 1e4) / 1e4]].concat(rest)
    .slice(0, MOST_SCREENS);
}

function read() {
  try {
    return parseRatios(localStorage.getItem(RATIOS));
  } catch (e) {
    return [];
  }
}

// The ratio this screen (w x h device pixels) was last seen at unzoomed, or 0.
export function rememberedRatio(w, h, by) { return ratioFor(read(), w, h, by); }

// This screen seen at `ratio` unzoomed.
export function rememberRatio(w, h, by, ratio) {
  var list = read();
  if (ratioFor(list, w, h, by) === Math.round(ratio * 1e4) / 1e4 && find(list, w, h, by) === 0) return;
  try {
    localStorage.setItem(RATIOS, JSON.stringify(withRatio(list, w, h, by, ratio)));
  } catch (e) {
    // (none kept: the next load fits as though it had never been seen)
  }
}
