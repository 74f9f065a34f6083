// The knowledge base as a whole: the seven sections in menu order, the banners, the frame, the help, the record's words.
#include "knowledge/knowledge.h"

namespace glx {

const Knowledge& knowledge() {
  static const Knowledge all({&diabetes_section(), &thyroid_section(), &obesity_section(),
                              &addison_section(), &cushing_section(), &climacteric_section(),
                              &comas_section()},
                             banner_titles(), frame_table(), &help_table(), &record_words());
  return all;
}

}  // namespace glx
