// The knowledge base as a whole: the seven sections in menu order, the banners, the frame,
// the help, the record's words, and what produced the records (the program's version, the
// tables' stamp written by the build).
#include "knowledge/knowledge.h"

#include "knowledge/tables_stamp.h"  // written by the build

namespace glx {

const Knowledge& knowledge() {
  static const Knowledge all(menu_sections(), banner_titles(), frame_table(), &help_table(),
                             &record_words(),
                             Provenance{"GLANDIAX " GLX_VERSION, GLX_TABLES_STAMP});
  return all;
}

}  // namespace glx
