// Where a run's records go: the configuration files (/etc/glandiax/glandiax.conf for every
// user, then $XDG_CONFIG_HOME/glandiax/glandiax.conf, ~/.config/... by default, for one),
// each a list of `key = value` lines, and the command line over them. Reads files and the
// environment only; opens no record file (RecordOutputs does).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "terminal/options.h"

namespace glx {

// The XDG base directories as this run's environment gives them.
struct Places {
  std::string home;           // what `~` stands for; empty when there is none
  std::string system_config;  // /etc/glandiax/glandiax.conf
  std::string user_config;    // $XDG_CONFIG_HOME/glandiax/glandiax.conf; empty without a home
  std::string data_dir;       // $XDG_DATA_HOME/glandiax; empty without a home
};
Places places_from_environment();

// What one configuration file says of each file; unset where it says nothing, empty where
// it says none. `*_from` names the line that said it ("FILE:LINE").
struct Config {
  std::optional<std::string> record, fhir;
  std::string record_from, fhir_from;
};
// Blank lines and lines starting with '#' are skipped; every other line is `key = value`,
// spaces around either taken off, the later line of a key winning. False with `error`
// ("NAME:LINE: ...", Russian and English) at the first line that is not so or whose key
// is unknown.
bool parse_config(std::string_view text, const std::string& name, Config& config,
                  std::string& error);
// The same for a file; a file that does not exist says nothing. Later files override.
bool read_config(const std::string& path, Config& config, std::string& error);

// Where this run's records go.
struct RecordPlan {
  struct Target {
    std::string path;
    std::string named_in;     // "FILE:LINE" when a configuration named it, else empty
    // Set when the file lies in the data folder: the folder below which the missing ones
    // on the way to it may be made (the home, or "/" when the data folder lies elsewhere).
    std::string make_below;
  };
  std::optional<Target> text, fhir;
  // Why no file is kept, for F3 (Russian), when neither is.
  std::string why_none;
};
// The command line over the user's configuration over the system's; --no-record over all;
// --record-default's file in the data folder where nothing names the text's. A name from
// a configuration file: `~` and `~/...` are the home, `~user/...` that user's; a relative
// name lies in the data folder. False with `error` (for standard error) when a
// configuration file cannot be read or is wrong, or a name cannot be resolved.
bool plan_records(const Options& options, const Places& places, RecordPlan& plan,
                  std::string& error);

// The file --record-default keeps the text in, in the data folder.
inline constexpr std::string_view kDefaultRecordName = "records.txt";

}  // namespace glx
