// The banner table: the seven section titles, each with one space at either end, and the
// column of row 2 where each is written over the rule.
#include "engine/banner.h"

#include <array>

namespace glx {

const BannerTitle* banner_title(std::string_view prefix) {
  static const std::array<BannerTitle, 7> kBanners{{
      {"DM", " ДИАГНОСТИКА САХАРНОГО ДИАБЕТА ", 25},
      {"TH", " ДИАГНОСТИКА Б-НИ ЩИТОВИДНОЙ ЖЕЛЕЗЫ ", 22},
      {"OB", " ОЖИРЕНИЕ ", 36},
      {"AD", " ДИАГНОСТИКА АДДИСОНОВОЙ Б-НИ ", 25},
      {"IC", " ДИАГНОСТИКА Б-НИ ИЦЕНКО-КУШИНГА ", 25},
      {"CL", " ДИАГНОСТИКА ПАТОЛОГИЧЕСКОГО КЛИМАКСА ", 21},
      {"CO", " КОМАТОЗНЫЕ СОСТОЯНИЯ ПРИ САХАРНОМ ДИАБЕТЕ ", 18},
  }};
  for (const auto& b : kBanners)
    if (prefix == b.prefix) return &b;
  return nullptr;
}

}  // namespace glx
