// The banner table: the seven section titles, each with one space at either end, and the
// column of row 2 where each is written over the rule.
#include "knowledge/knowledge.h"

namespace glx {

std::vector<BannerTitle> banner_titles() {
  return {
      {"DM", " ДИАГНОСТИКА САХАРНОГО ДИАБЕТА ", 25},
      {"TH", " ДИАГНОСТИКА Б-НИ ЩИТОВИДНОЙ ЖЕЛЕЗЫ ", 22},
      {"OB", " ОЖИРЕНИЕ ", 36},
      {"AD", " ДИАГНОСТИКА АДДИСОНОВОЙ Б-НИ ", 25},
      {"IC", " ДИАГНОСТИКА Б-НИ ИЦЕНКО-КУШИНГА ", 25},
      {"CL", " ДИАГНОСТИКА ПАТОЛОГИЧЕСКОГО КЛИМАКСА ", 21},
      {"CO", " КОМАТОЗНЫЕ СОСТОЯНИЯ ПРИ САХАРНОМ ДИАБЕТЕ ", 18},
  };
}

}  // namespace glx
