// What the answers of a question mean, read from what its screen shows: the answers the
// question names in its own words ("(1-да,2-нет,ENTER)" → 1 да, 2 нет), or, where the
// question names none and asks for a number, the numbered lines above it ("3 - Нормальный").
// Only reading: where an answer leads is the dispatch's business, not this.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace glx {

// One answer the screen gives words to. All text CP866.
struct NamedAnswer {
  int number = 0;
  std::string words;  // the question's words for it ("нет"), or the list line's after its number
  std::string shown;  // a list line as the screen shows it ("3 - Нормальный"); empty for a named one
};

struct ScreenAnswers {
  enum class From { kNone, kQuestion, kList };
  From from = From::kNone;
  std::vector<NamedAnswer> answers;  // numbers 1, 2, … in order, with no gap
  // The numbered list's rows as the screen shows them, with the lines around it (list
  // questions only): what the record keeps with the question.
  std::vector<std::string> list_rows;

  // The words of answer `number`; null where the screen gives it none.
  const NamedAnswer* find(int number) const;
};

// `question_rows`: the question's rows as written, prompt last, outer spaces dropped;
// `screen_rows`: the non-blank rows between the banner and the question rows, outer spaces
// dropped, top to bottom.
ScreenAnswers read_screen_answers(const std::vector<std::string>& question_rows,
                                  const std::vector<std::string>& screen_rows);

// The answers a text names, each marked by its number ("(1-да,2-нет,ENTER)", "(1- да, 2-
// нет)", "(1да,2-нет)"): the first after an opening parenthesis, each next after a comma or
// at the start of a row ('\n' in `text`). Empty when the text names no answer 1.
std::vector<NamedAnswer> named_answers(std::string_view text);

}  // namespace glx
