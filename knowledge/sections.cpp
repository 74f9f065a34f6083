// The seven sections in the menu's order.
#include "knowledge/knowledge.h"

namespace glx {

std::vector<const Section*> menu_sections() {
  return {&diabetes_section(), &thyroid_section(),     &obesity_section(), &addison_section(),
          &cushing_section(),  &climacteric_section(), &comas_section()};
}

}  // namespace glx
