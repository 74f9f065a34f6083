// Reading the answers a screen names. The questions write them in a few hands: "1-да",
// "1- да", "1да", "2 -старше 20 лет", across a row's end, with a word broken by a hyphen at
// it ("гиперпла-" / "зия"); the list questions' lines as "1- Низкая" or "1 - Повышен
// постоянно". Numbers must follow one another from 1, which keeps a figure inside a text
// ("12-20 лет", "2-4 ч.") from being taken for an answer.
#include "engine/meaning.h"

#include <algorithm>

namespace glx {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// CP866: Latin letters, Cyrillic А–п (128–175), р–я (224–239), Ё and ё.
bool is_letter(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 128 && c <= 175) ||
         (c >= 224 && c <= 241);
}
bool is_lower(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return (c >= 'a' && c <= 'z') || (c >= 160 && c <= 175) || (c >= 224 && c <= 239) || c == 241;
}

std::string_view trim(std::string_view s, std::string_view set = " ") {
  const size_t first = s.find_first_not_of(set);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(set) - first + 1);
}

// The question's rows as one text, rows parted by '\n'; a word broken at a row's end by a
// hyphen is joined again.
std::string joined(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) {
    if (row.empty()) continue;
    const size_t n = text.size();
    if (n >= 2 && text[n - 1] == '-' && is_lower(text[n - 2]) && is_lower(row.front()))
      text.pop_back();
    else if (n)
      text += '\n';
    text += row;
  }
  return text;
}

// An answer's words: its rows' ends become spaces, and a closing parenthesis that closes
// the whole list rather than one of the answer's own is dropped.
std::string words_of(std::string_view raw) {
  std::string w(trim(raw, " ,\n"));
  std::replace(w.begin(), w.end(), '\n', ' ');
  const auto open = std::count(w.begin(), w.end(), '(');
  if (!w.empty() && w.back() == ')' && std::count(w.begin(), w.end(), ')') > open) w.pop_back();
  return std::string(trim(w, " ,"));
}

// What stands before position `i`, spaces passed over: its index and the character ('\n'
// for the text's start).
std::pair<size_t, char> before(std::string_view text, size_t i) {
  while (i > 0 && text[i - 1] == ' ') --i;
  return {i == 0 ? 0 : i - 1, i == 0 ? '\n' : text[i - 1]};
}

}  // namespace

const NamedAnswer* ScreenAnswers::find(int number) const {
  for (const NamedAnswer& a : answers)
    if (a.number == number) return &a;
  return nullptr;
}

std::vector<NamedAnswer> named_answers(std::string_view text) {
  struct Mark {
    size_t separator;  // where the text before the answer ends
    size_t words;      // where its words begin
  };
  std::vector<Mark> marks;
  for (size_t i = 0; i < text.size() && marks.size() < 9; ++i) {
    const char want = static_cast<char>('1' + marks.size());
    if (text[i] != want || (i + 1 < text.size() && is_digit(text[i + 1]))) continue;
    const auto [at, prev] = before(text, i);
    const bool placed = marks.empty() ? prev == '(' : prev == ',' || prev == '\n';
    if (!placed) continue;
    size_t p = i + 1;
    while (p < text.size() && text[p] == ' ') ++p;
    const bool dash = p < text.size() && text[p] == '-';
    if (dash) {
      ++p;
      while (p < text.size() && text[p] == ' ') ++p;
    } else if (p != i + 1 || p >= text.size() || !is_letter(text[p])) {
      continue;  // "1да" is an answer; "1 да" or "1)" is not
    }
    marks.push_back({at, p});
    i = p - 1;
  }
  // The last answer ends where the question's own Enter is named, or with the text.
  size_t end = text.size();
  if (!marks.empty()) {
    for (size_t at = text.find("ENTER", marks.back().words); at != std::string_view::npos;
         at = text.find("ENTER", at + 1)) {
      const auto [sep, prev] = before(text, at);
      if (prev == ',' || prev == '\n' || prev == '(') {
        end = sep;
        break;
      }
    }
  }
  std::vector<NamedAnswer> out;
  for (size_t k = 0; k < marks.size(); ++k) {
    const size_t stop = k + 1 < marks.size() ? marks[k + 1].separator : end;
    if (stop <= marks[k].words) break;
    std::string words = words_of(text.substr(marks[k].words, stop - marks[k].words));
    if (words.empty()) break;
    out.push_back({static_cast<int>(k) + 1, std::move(words), {}});
  }
  return out;
}

ScreenAnswers read_screen_answers(const std::vector<std::string>& question_rows,
                                  const std::vector<std::string>& screen_rows) {
  ScreenAnswers result;
  result.answers = named_answers(joined(question_rows));
  if (!result.answers.empty()) {
    result.from = ScreenAnswers::From::kQuestion;
    return result;
  }
  // A list question: lines that begin "1-", "2 -", … in order down the screen; a row that
  // follows a list line directly and begins with no number goes on with it.
  NamedAnswer* last = nullptr;
  for (const std::string& row : screen_rows) {
    if (row.empty()) {
      last = nullptr;
      continue;
    }
    const char want = static_cast<char>('1' + result.answers.size());
    size_t p = 1;
    while (p < row.size() && row[p] == ' ') ++p;
    if (result.answers.size() < 9 && row[0] == want && p < row.size() && row[p] == '-') {
      result.answers.push_back(
          {static_cast<int>(result.answers.size()) + 1, std::string(trim(row.substr(p + 1))), row});
      last = &result.answers.back();
    } else if (last && !is_digit(row[0])) {
      last->words += ' ' + row;
    } else {
      last = nullptr;
    }
  }
  if (result.answers.empty()) return result;
  result.from = ScreenAnswers::From::kList;
  for (const std::string& row : screen_rows)
    if (!row.empty()) result.list_rows.push_back(row);
  return result;
}

}  // namespace glx
