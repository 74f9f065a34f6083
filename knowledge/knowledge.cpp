// The knowledge base as a whole: the seven sections in menu order.
#include "knowledge/knowledge.h"

namespace glx {

const Knowledge& knowledge() {
  static const Knowledge all({&diabetes_section(), &thyroid_section(), &obesity_section(),
                              &addison_section(), &cushing_section(), &climacteric_section(),
                              &comas_section()});
  return all;
}

}  // namespace glx
