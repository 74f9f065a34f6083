// The command line of glandiax: --help, --version, --quiet, --record FILE, --fhir FILE,
// --no-record, --record-default. An option it does not know is an error, reported before
// the terminal is taken over.
#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace glx {

struct Options {
  bool quiet = false;
  // --record FILE: where each ended consultation is appended; none without the option.
  std::optional<std::string> record_file;
  // --fhir FILE: where each ended consultation's structured copy is appended, one a line.
  std::optional<std::string> fhir_file;
  // --no-record: no file at all, whatever the configuration files say.
  bool no_record = false;
  // --record-default: where neither the command line nor a configuration file names the
  // text's file, it is kept in the data folder (the desktop entry's program).
  bool record_default = false;
  // Set when the program is to end at once with this status (after --help, --version or
  // an error, whose text has been written).
  std::optional<int> exit_status;
};

Options parse_options(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
Options parse_options(int argc, const char* const* argv);

}  // namespace glx
