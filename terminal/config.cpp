// The configuration files' lines, the XDG places, and the order in which the command line,
// the user's file, the system's file and the default decide where the records go.
#include "terminal/config.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace glx {
namespace {

// Turns the environment and two settings files into a RecordPlan. places_from_environment finds
// the folders; plan_records then feeds the system's file and the user's through read_config and
// parse_config into one Config, so a later file overwrites only the keys it sets. For the text and
// the FHIR copy alike, a command line name is tried before a configured one, and resolve makes a
// path of the configured one. Failures travel up as false with a message, each level putting its
// own context in front.
constexpr std::string_view kSpaces = " \t\r";

// The result is a view into the caller's text and lives no longer than it. Taking '\r' off as well
// lets a file with CRLF line ends parse. For " record " the first kept index is 1 and the last 6,
// so substr(1, 6) is returned.
std::string_view trimmed(std::string_view s) {
  const size_t from = s.find_first_not_of(kSpaces);
  if (from == std::string_view::npos) return {};
  return s.substr(from, s.find_last_not_of(kSpaces) - from + 1);
}

// An environment variable's folder, as the XDG base directory rules take it: only an
// absolute one counts.
std::string absolute_env(const char* name) {
  const char* value = std::getenv(name);
  // A relative value gives the same empty string as an unset one, so the caller falls back to its
  // default in both cases.
  return value && value[0] == '/' ? std::string(value) : std::string();
}

// A null `user` asks for the effective user. The strings in `pw` point into `buf`, so the folder
// is copied out before the buffer goes. A lookup that fails and a user who does not exist both
// give an empty string.
std::string home_of(const char* user) {
  std::vector<char> buf(16384);
  passwd pw{}, *found = nullptr;
  const int r = user ? getpwnam_r(user, &pw, buf.data(), buf.size(), &found)
                     : getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found);
  return r == 0 && found && found->pw_dir ? std::string(found->pw_dir) : std::string();
}

// Where the data folder may be made from, as the XDG rules have a missing destination
// folder made: below the home when it lies there, else from the root.
std::string make_below(const Places& places) {
  // The added slash keeps the match to whole folder names: with the home /home/ann, /home/anna/x
  // is not below it.
  if (!places.home.empty() && places.data_dir.starts_with(places.home + "/")) return places.home;
  return "/";
}

// A name from a configuration file made a path: `~` the home, `~user` that user's, a
// relative name in the data folder. False with `error` when it cannot be.
bool resolve(const std::string& value, const Places& places, RecordPlan::Target& target,
             std::string& error) {
  if (value.starts_with("~")) {
    const size_t slash = value.find('/');
    // For "~ann/r.txt" the slash is at 4, so the user is substr(1, 3) = "ann" and "/r.txt" is
    // later put after that home. A bare "~" or "~/r.txt" leaves the user empty.
    const std::string user = value.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    const std::string home = user.empty() ? places.home : home_of(user.c_str());
    if (home.empty()) {
      error = user.empty() ? "нет домашней папки для ~ / no home folder for ~"
                           : "нет пользователя / no such user: " + user;
      return false;
    }
    target.path = home + (slash == std::string::npos ? "" : value.substr(slash));
    return true;
  }
  if (value.starts_with("/")) {
    target.path = value;
    return true;
  }
  if (places.data_dir.empty()) {
    error = "нет домашней папки для относительного имени / no home folder for a relative name";
    return false;
  }
  // Only this branch sets make_below; an absolute or `~` path leaves it empty.
  target.path = places.data_dir + "/" + value;
  target.make_below = make_below(places);
  return true;
}

}  // namespace

Places places_from_environment() {
  Places p;
  const char* home = std::getenv("HOME");
  // HOME wins over the password database, which is asked only when HOME is unset or not absolute.
  p.home = home && home[0] == '/' ? std::string(home) : home_of(nullptr);
  p.system_config = "/etc/glandiax/glandiax.conf";
  std::string config = absolute_env("XDG_CONFIG_HOME");
  std::string data = absolute_env("XDG_DATA_HOME");
  // With neither an XDG folder nor a home the paths stay empty; plan_records skips an empty
  // configuration path and refuses names that need the data folder.
  if (config.empty() && !p.home.empty()) config = p.home + "/.config";
  if (data.empty() && !p.home.empty()) data = p.home + "/.local/share";
  if (!config.empty()) p.user_config = config + "/glandiax/glandiax.conf";
  if (!data.empty()) p.data_dir = data + "/glandiax";
  return p;
}

bool parse_config(std::string_view text, const std::string& name, Config& config,
                  std::string& error) {
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    // When the newline is the last character, end + 1 equals the size and substr gives an empty
    // view, so a final newline adds no extra line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before blank lines and comments are skipped, so the number in a message matches the
    // one an editor shows.
    ++number;
    if (line.empty() || line.front() == '#') continue;
    const std::string at = name + ":" + std::to_string(number);
    // The first '=' splits the line, so a value may hold more of them: "record = a=b" gives "a=b".
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      error = at + ": нужна строка \"ключ = значение\" / a \"key = value\" line is needed: " +
              std::string(line);
      return false;
    }
    const std::string_view key = trimmed(line.substr(0, eq));
    const std::string value(trimmed(line.substr(eq + 1)));
    if (key == "record") {
      // An empty value is stored too: the optional is then set but empty, which means "no file"
      // and differs from a key never given.
      config.record = value;
      config.record_from = at;
    } else if (key == "fhir") {
      config.fhir = value;
      config.fhir_from = at;
    } else {
      error = at + ": неизвестный ключ / unknown key: \"" + std::string(key) +
              "\" (известны / known: record, fhir)";
      return false;
    }
  }
  return true;
}

bool read_config(const std::string& path, Config& config, std::string& error) {
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the fstat below then turns
  // it away as not a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return true;  // no file: it says nothing
    error = path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  std::string text;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = path + ": не обычный файл / not a regular file";
    ::close(fd);
    return false;
  }
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The message is made before close, which may change errno.
      error = path + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return parse_config(text, path, config, error);
}

bool plan_records(const Options& options, const Places& places, RecordPlan& plan,
                  std::string& error) {
  plan = {};
  // Returning before any file is read means a faulty configuration file cannot stop a run with
  // --no-record.
  if (options.no_record) {
    plan.why_none = "--no-record";
    return true;
  }
  // The system's first, the user's over it.
  Config config;
  for (const std::string& file : {places.system_config, places.user_config}) {
    std::string why;
    if (!file.empty() && !read_config(file, config, why)) {
      error = "glandiax: файл настроек / configuration file: " + why + "\n";
      return false;
    }
  }
  // Holds references only, so one loop can serve both files; `options`, `config` and `plan` all
  // outlive it.
  struct Choice {
    const std::optional<std::string>& given;
    const std::optional<std::string>& configured;
    const std::string& from;
    std::optional<RecordPlan::Target>& target;
  };
  for (const Choice& c : {Choice{options.record_file, config.record, config.record_from, plan.text},
                          Choice{options.fhir_file, config.fhir, config.fhir_from, plan.fhir}}) {
    if (c.given) {
      // A command line name is used exactly as given: no `~` and no data folder are applied here.
      c.target = RecordPlan::Target{*c.given, "", ""};
    } else if (c.configured && !c.configured->empty()) {
      RecordPlan::Target t;
      t.named_in = c.from;
      std::string why;
      if (!resolve(*c.configured, places, t, why)) {
        error = "glandiax: файл настроек / configuration file: " + c.from + ": " + why + "\n";
        return false;
      }
      c.target = t;
    }
  }
  // The text's file where nothing named it, nor said none.
  if (!plan.text && !config.record && options.record_default) {
    // Reached only if `record` was never set; a "record =" line leaves it set but empty and so
    // switches the default off as well.
    if (places.data_dir.empty()) {
      error = "glandiax: --record-default: нет домашней папки / no home folder\n";
      return false;
    }
    plan.text = RecordPlan::Target{places.data_dir + "/" + std::string(kDefaultRecordName), "",
                                   make_below(places)};
  }
  if (!plan.text && !plan.fhir) {
    if (config.record || config.fhir)
      plan.why_none = "так в файле настроек " +
                      (config.record ? config.record_from : config.fhir_from);
    else
      plan.why_none = "не названы ни --record, ни --fhir, ни в файле настроек";
  }
  return true;
}

}  // namespace glx
