// The knowledge base as a whole: the seven sections in menu order, the banners, the frame, the help.
#include "knowledge/knowledge.h"

namespace glx {

const Knowledge& knowledge() {
  static const Knowledge all({&diabetes_section(), &thyroid_section(), &obesity_section(),
                              &addison_section(), &cushing_section(), &climacteric_section(),
                              &comas_section()},
                             banner_titles(), frame_table(), &help_table());
  return all;
}

}  // namespace glx
