// The knowledge base: the seven node tables (one file per section), the section banners, the
// frame's table, the help's and the record's words. Data only.
#pragma once

#include <vector>

#include "engine/knowledge.h"
#include "engine/node.h"

namespace glx {

const Section& diabetes_section();
const Section& thyroid_section();
const Section& obesity_section();
const Section& addison_section();
const Section& cushing_section();
const Section& climacteric_section();
const Section& comas_section();

// The seven sections in the menu's order.
std::vector<const Section*> menu_sections();

std::vector<BannerTitle> banner_titles();
const FrameTable& frame_table();
const HelpTable& help_table();
const RecordWords& record_words();

// Every section in menu order, the banners and the frame, looked up by node id; with the
// program's version and the tables' stamp the build computed from the tables.
const Knowledge& knowledge();

}  // namespace glx
