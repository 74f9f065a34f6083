// The configuration files and the order that decides where a run's records go: the lines a
// file takes and the errors it gives, `~` and relative names, and the command line over the
// user's file over the system's file over --record-default, with --no-record over all.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "terminal/config.h"
#include "tests/support/temp_dir.h"

namespace glx {
namespace {

TEST(Config, TheLinesAFileTakes) {
  struct Case {
    const char* text;
    const char* record;  // nullptr: not said
    const char* fhir;
    const char* error;  // a piece of the error; nullptr: none
  } cases[] = {
      {"", nullptr, nullptr, nullptr},
      {"# a comment\n\n   \n", nullptr, nullptr, nullptr},
      {"record = /a/b.txt\n", "/a/b.txt", nullptr, nullptr},
      {"  record=/a/b c.txt  \r\nfhir\t=\tx.ndjson", "/a/b c.txt", "x.ndjson", nullptr},
      {"record = one\nrecord = two\n", "two", nullptr, nullptr},  // the later line wins
      {"record =\n", "", nullptr, nullptr},                       // says none
      {"fhir = a=b\n", nullptr, "a=b", nullptr},
      {"# fine\nrecords = x\n", nullptr, nullptr, "test.conf:2: неизвестный ключ / unknown key: \"records\""},
      {"Record = x\n", nullptr, nullptr, "unknown key: \"Record\" (известны / known: record, fhir)"},
      {"record /a/b\n", nullptr, nullptr, "test.conf:1: нужна строка \"ключ = значение\" / a \"key = value\" line is needed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Config config;
    std::string error;
    const bool ok = parse_config(c.text, "test.conf", config, error);
    EXPECT_EQ(ok, c.error == nullptr) << error;
    if (c.error) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(config.record.has_value(), c.record != nullptr);
    if (c.record) {
      EXPECT_EQ(*config.record, c.record);
    }
    EXPECT_EQ(config.fhir.has_value(), c.fhir != nullptr);
    if (c.fhir) {
      EXPECT_EQ(*config.fhir, c.fhir);
    }
  }
}

class Plan : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.made());
    places_.home = dir_ / "home";
    places_.system_config = dir_ / "etc.conf";
    places_.user_config = dir_ / "user.conf";
    places_.data_dir = places_.home + "/.local/share/glandiax";
  }
  void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  test::TempDir dir_{"config"};
  Places places_;
};

TEST_F(Plan, TheCommandLineOverTheUsersFileOverTheSystemsOverTheDefault) {
  const std::string home = dir_ / "home";
  const std::string data = home + "/.local/share/glandiax";
  struct Case {
    const char* name;
    const char* system;  // the files' texts; nullptr: no file
    const char* user;
    const char* record_option;  // --record's file; nullptr: none
    bool no_record, record_default;
    const char* text;  // the planned paths; "" for none
    const char* fhir;
    const char* named_in;  // where the text's was named ("" for the command line)
  } cases[] = {
      {"nothing anywhere", nullptr, nullptr, nullptr, false, false, "", "", ""},
      {"the system's file", "record = /srv/all.txt\n", nullptr, nullptr, false, false, "/srv/all.txt", "", "etc.conf:1"},
      {"the user's over the system's", "record = /srv/all.txt\nfhir = /srv/all.ndjson\n",
       "# mine\nrecord = ~/mine.txt\n", nullptr, false, false, "~/mine.txt", "/srv/all.ndjson", "user.conf:2"},
      {"the command line over both", "record = /srv/all.txt\n", "record = ~/mine.txt\n",
       "given.txt", false, false, "given.txt", "", ""},
      {"a relative name lies in the data folder", nullptr, "record = r.txt\nfhir = sub/f.ndjson\n",
       nullptr, false, false, "DATA/r.txt", "DATA/sub/f.ndjson", "user.conf:1"},
      {"the default where nothing names it", nullptr, "fhir = /srv/f.ndjson\n",
       nullptr, false, true, "DATA/records.txt", "/srv/f.ndjson", ""},
      {"the default not where a file says none", nullptr, "record =\n",
       nullptr, false, true, "", "", ""},
      {"the user's none over the system's file", "record = /srv/all.txt\n", "record =\n", nullptr, false, false, "", "", ""},
      {"--no-record over all", "record = /srv/all.txt\n", "record = ~/mine.txt\n",
       nullptr, true, true, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(places_.system_config.c_str());
    std::remove(places_.user_config.c_str());
    if (c.system) write(places_.system_config, c.system);
    if (c.user) write(places_.user_config, c.user);
    Options options;
    if (c.record_option) options.record_file = c.record_option;
    options.no_record = c.no_record;
    options.record_default = c.record_default;
    RecordPlan plan;
    std::string error;
    ASSERT_TRUE(plan_records(options, places_, plan, error)) << error;
    const auto expand = [&](std::string p) {
      if (p.starts_with("~")) p = home + p.substr(1);
      if (p.starts_with("DATA")) p = data + p.substr(4);
      return p;
    };
    EXPECT_EQ(plan.text ? plan.text->path : "", expand(c.text));
    EXPECT_EQ(plan.fhir ? plan.fhir->path : "", expand(c.fhir));
    if (plan.text) {
      EXPECT_EQ(plan.text->named_in, *c.named_in ? dir_ / c.named_in : "");
      EXPECT_EQ(plan.text->make_below, std::string(c.text).starts_with("DATA") ? home : "");
    }
    EXPECT_EQ(plan.why_none.empty(), plan.text || plan.fhir);
  }
}

TEST_F(Plan, AWrongFileIsAnErrorThatNamesItsLine) {
  write(places_.user_config, "record = ~/r.txt\nfhir: x\n");
  RecordPlan plan;
  std::string error;
  Options options;
  EXPECT_FALSE(plan_records(options, places_, plan, error));
  EXPECT_EQ(error, "glandiax: файл настроек / configuration file: " + places_.user_config +
                       ":2: нужна строка \"ключ = значение\" / a \"key = value\" line is needed: "
                       "fhir: x\n");
  // --no-record reads no file: the way round a broken one.
  error.clear();
  options.no_record = true;
  EXPECT_TRUE(plan_records(options, places_, plan, error)) << error;
  EXPECT_EQ(plan.why_none, "--no-record");
}

TEST_F(Plan, TheXdgFoldersFromTheEnvironment) {
  struct Case {
    const char* home;
    const char* config_home;  // nullptr: unset
    const char* data_home;
    const char* user_config;
    const char* data_dir;
  } cases[] = {
      {"/h", nullptr, nullptr, "/h/.config/glandiax/glandiax.conf", "/h/.local/share/glandiax"},
      {"/h", "/c", "/d", "/c/glandiax/glandiax.conf", "/d/glandiax"},
      {"/h", "relative", "", "/h/.config/glandiax/glandiax.conf", "/h/.local/share/glandiax"},
  };
  const char* keep[] = {std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME"), std::getenv("XDG_DATA_HOME")};
  const std::string kept[] = {keep[0] ? keep[0] : "", keep[1] ? keep[1] : "", keep[2] ? keep[2] : ""};
  const char* names[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user_config);
    const char* values[] = {c.home, c.config_home, c.data_home};
    for (int i = 0; i < 3; ++i) {
      if (values[i]) ::setenv(names[i], values[i], 1);
      else ::unsetenv(names[i]);
    }
    const Places p = places_from_environment();
    EXPECT_EQ(p.system_config, "/etc/glandiax/glandiax.conf");
    EXPECT_EQ(p.user_config, c.user_config);
    EXPECT_EQ(p.data_dir, c.data_dir);
  }
  for (int i = 0; i < 3; ++i) {
    if (keep[i]) ::setenv(names[i], kept[i].c_str(), 1);
    else ::unsetenv(names[i]);
  }
}

}  // namespace
}  // namespace glx
