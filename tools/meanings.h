// What the record will say each answer of each question meant, read the way the record
// reads it: the program walked to every question on the screen model, by the shortest
// answers, and the question's answers taken from the screen it shows there.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "engine/knowledge.h"
#include "engine/record.h"

namespace glx {

// One question as the record keeps it, with every answer's meaning.
struct AskedQuestion {
  NodeId node;
  RecordStep step;  // its question, list and choices as first asked (answered with Enter)
};

// Every question the menu leads to, in table order.
std::vector<AskedQuestion> asked_questions(const Knowledge& knowledge);

// An answer the record can give no words to: the screen names it nowhere and it does not
// return to the menu.
struct MeaningGap {
  NodeId node;
  int answer = 0;
  NodeId to;         // where it leads
  int named = 0;     // how many answers the screen names (0: none)
};

std::vector<MeaningGap> meaning_gaps(const Knowledge& knowledge);

// Every question with each answer's way and the record's words for it, Enter's last, as
// Markdown: what docs/MEANINGS.md holds.
void write_meanings(std::ostream& out, const Knowledge& knowledge);

}  // namespace glx
