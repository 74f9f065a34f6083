// The record's text as the page reads it: consultations counted in Russian, dates masked, lines grouped for the sheet (pure: no page, no module).

// A number with its noun in the form Russian gives it: 1 and 21 one, 2–4 another, the rest a third.
export function counted(n, one, few, many) {
  var tens = n % 100, ones = n % 10;
  var word = tens >= 11 && tens <= 14 ? many : ones === 1 ? one : ones >= 2 && ones <= 4 ? few : many;
  return n + ' ' + word;
}

// A strftime format of the program's as a pattern that finds the times it writes.
var FIELDS = { Y: '\\d{4}', m: '\\d\\d', d: '\\d\\d', H: '\\d\\d', M: '\\d\\d', S: '\\d\\d' };
export function timePattern(format) {
  var source = format.replace(/%(.)|[.*+?^${}()|[\]\\/]/g, function (all, field) {
    if (field === undefined) return '\\' + all;
    if (!FIELDS[field]) throw new Error('the record\'s time has a field the page cannot read: %' + field);
    return FIELDS[field];
  });
  return new RegExp(source, 'g');
}

// The rules for a record whose consultations each begin with a line starting `heading`,
// stamped with times in `timeFormat`.
export function recordReader(heading, timeFormat) {
  var dates = timePattern(timeFormat);
  var heads = function (line) { return line.indexOf(heading) === 0; };
  return {
    // "2 консультации": how many records the text holds, in words.
    consultations: function (text) {
      var n = text.split('\n').filter(heads).length;
      return counted(n, 'консультация', 'консультации', 'консультаций');
    },
    // The consultation under way is stamped with the time of the last key, so its heading
    // moves on with every key; the record counts as unchanged while only its dates do.
    masked: function (text) {
      return text.split('\n').map(function (l) {
        return heads(l) ? l.replace(dates, '') : l;
      }).join('\n');
    },
    // The text's lines, one group a consultation (lines before the first heading make one
    // of their own).
    groups: function (text) {
      var groups = [];
      text.split('\n').forEach(function (line) {
        if (heads(line) || groups.length === 0) groups.push([]);
        groups[groups.length - 1].push(line);
      });
      return groups;
    }
  };
}
