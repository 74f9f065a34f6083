// The way a recorded consultation took through the tables, read from its structured copy
// (a line of a --fhir file): every node it passed and every arrow between them, and the node
// it stands at, for glandiax-map --trace to draw apart on the section's map.
#pragma once

#include <string>
#include <string_view>

#include "engine/knowledge.h"
#include "engine/way.h"

namespace glx::map {

// The resource with identity `id` (the newest version of it), or the file's last resource
// when `id` is empty, traced through `knowledge`. False, with `error` said, for a file that
// holds no such resource or one that does not read as this program's record.
bool trace_record(std::string_view ndjson, std::string_view id, const Knowledge& knowledge,
                  WayTaken& way, std::string& error);

}  // namespace glx::map
