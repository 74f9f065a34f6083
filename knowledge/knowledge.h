// The seven node tables of the knowledge base, one file per section.
#pragma once

#include "engine/engine.h"
#include "engine/node.h"

namespace glx {

const Section& diabetes_section();
const Section& thyroid_section();
const Section& obesity_section();
const Section& addison_section();
const Section& cushing_section();
const Section& climacteric_section();
const Section& comas_section();

// Every section, in menu order, looked up by node id.
const Knowledge& knowledge();

}  // namespace glx
