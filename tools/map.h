// glandiax-map's work, kept apart from its main so that the tests run it in process: the
// decision maps as Graphviz DOT, the conclusion index and the table check, all read from
// the node tables. Nothing here draws a screen.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/knowledge.h"
#include "engine/way.h"

namespace glx::map {

// A DOT quoted string's contents: quotes and backslashes escaped, new lines as \n.
std::string dot_escape(std::string_view utf8);

// The map of the chosen sections (by prefix, in menu order): one cluster a section, the
// shared nodes outside them, and every node the chosen ones lead to in another section.
// Every node and arrow has a stable id ("DM7", "DM6-DM7"); `way`, where given, is drawn
// apart: its nodes and arrows classed "way", the node it stands at "way at".
void write_dot(std::ostream& out, const Knowledge& knowledge, const std::vector<std::string>& prefixes,
               const WayTaken* way = nullptr);

// One line a conclusion of the chosen sections: its node, the answers typed on the
// shortest way to it, its ЭТО line.
void write_paths(std::ostream& out, const Knowledge& knowledge, const std::vector<std::string>& prefixes);

// --trace FILE [ID]: the way a record of a --fhir file took, on its section's map.
int trace(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
          const Knowledge& knowledge);

// The whole command line, args without the program name; returns the exit status.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const Knowledge& knowledge);

}  // namespace glx::map
