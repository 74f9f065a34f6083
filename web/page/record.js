// The record's text as the page reads it: consultations counted in Russian, dates masked, lines grouped and conclusions found for the sheet and the short copy (pure: no page, no module).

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

// What the sheet and the short copy head the program's conclusion with: a suggestion the
// doctor weighs, apart from the doctor's own diagnosis.
export const PROGRAM_CONCLUSION = 'Заключение программы (справочно)';

// A line of the record as plain text for another system: no indent, no padding between words.
function plain(line) {
  return line.trim().replace(/ {2,}/g, ' ');
}

// The rules for a record whose consultations each begin with a line starting `heading`,
// stamped with times in `timeFormat`; `words` are the record's own (glx_record_words:
// section, version and the lines that close a consultation).
export function recordReader(heading, timeFormat, words) {
  var dates = timePattern(timeFormat);
  var heads = function (line) { return line.indexOf(heading) === 0; };
  // How a consultation's lines end: its section and version lines, and the lines that close
  // it, lines[from, to): the final conclusion (its heading and its indented rows), or the one
  // line saying there is none (left after a conclusion, none shown, not ended). The last
  // such wins; none at all leaves from = to = lines.length.
  var outcome = function (lines) {
    var out = { section: '', version: '', final: null, says: '', from: lines.length, to: lines.length };
    var field = function (line, word) {
      return line.indexOf(word + ': ') === 0 ? line.slice(word.length + 2) : '';
    };
    var closing = [words.left_after_conclusion, words.conclusion + ': ' + words.no_conclusion,
                   words.not_ended];
    lines.forEach(function (line, i) {
      if (i === 0) return;
      if (!out.section && field(line, words.section)) out.section = field(line, words.section);
      else if (!out.version && field(line, words.version)) out.version = line;
      else if (line === words.final_conclusion + ':') {
        var end = i + 1;
        while (end < lines.length && /^ {3}\S/.test(lines[end])) end++;
        out.final = lines.slice(i + 1, end).map(plain);
        out.says = '';
        out.from = i;
        out.to = end;
      } else if (closing.indexOf(line) >= 0) {
        out.final = null;
        out.says = line;
        out.from = i;
        out.to = i + 1;
      }
    });
    return out;
  };
  return {
    words: words,
    outcome: outcome,
    // The record in a few plain lines a consultation, for a clinic's information system:
    // its heading (the date and time), its section, the final conclusion with what it has
    // to be checked by, or the one line saying there is none, and its version line; no
    // questions. Consultations apart by a blank line.
    brief: function (text) {
      return this.groups(text).filter(function (lines) { return heads(lines[0]); })
        .map(function (lines) {
          var o = outcome(lines);
          var out = [lines[0]];
          if (o.section) out.push(words.section + ': ' + o.section);
          if (o.final) out.push.apply(out, [PROGRAM_CONCLUSION + ':'].concat(o.final));
          else if (o.says) out.push(o.says);
          if (o.version) out.push(o.version);
          return out.join('\n') + '\n';
        }).join('\n');
    },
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
