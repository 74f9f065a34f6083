// The section banners: the title each section writes over the rule of row 2.
#pragma once

#include <string_view>

#include "engine/node.h"

namespace glx {

struct BannerTitle {
  const char* prefix;
  Text title;
  int column;
};

// The title and column of a section, by its prefix; null for an unknown prefix.
const BannerTitle* banner_title(std::string_view prefix);

}  // namespace glx
