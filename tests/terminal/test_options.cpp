// glandiax's command line: what each option leaves to the program, and what ends it at once
// with which status and which words on which stream.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "terminal/options.h"
#include "knowledge/knowledge.h"

namespace glx {
namespace {

struct Parsed {
  Options options;
  std::string out, err;
};

Parsed parse(std::vector<const char*> args) {
  args.insert(args.begin(), "glandiax");
  std::ostringstream out, err;
  Parsed p{parse_options(static_cast<int>(args.size()), args.data(), out, err), {}, {}};
  p.out = out.str();
  p.err = err.str();
  return p;
}

TEST(Options, WhatEndsTheProgramAtOnce) {
  struct Case {
    std::vector<const char*> args;
    int status;
    const char* out;  // a piece of standard output; empty: nothing there
    const char* err;  // a piece of standard error; empty: nothing there
  } cases[] = {
      {{"--help"}, 0, "Использование: glandiax", ""},
      {{"--help"}, 0, "Usage: glandiax", ""},
      {{"-h"}, 0, "F2", ""},
      {{"--quiet", "--help"}, 0, "--record", ""},
      {{"--version"}, 0, "glandiax 1.1.0", ""},
      {{"--no-such-option"}, 2, "", "unknown option: --no-such-option"},
      {{"--quiet", "extra"}, 2, "", "неизвестный параметр"},
      {{"--record"}, 2, "", "--record"},
      {{"--record="}, 2, "", "--record"},
      {{"--no-record", "--record", "r.txt"}, 2, "", "--no-record excludes --record and --fhir"},
      {{"--fhir=f.ndjson", "--no-record"}, 2, "", "--no-record excludes"},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.args);
    const std::string what = c.args.back();
    ASSERT_TRUE(p.options.exit_status) << what;
    EXPECT_EQ(*p.options.exit_status, c.status) << what;
    if (*c.out) { EXPECT_NE(p.out.find(c.out), std::string::npos) << what << ": " << p.out; }
    else EXPECT_EQ(p.out, "") << what;
    if (*c.err) { EXPECT_NE(p.err.find(c.err), std::string::npos) << what << ": " << p.err; }
    else EXPECT_EQ(p.err, "") << what;
  }
}

TEST(Options, TheVersionNamesTheTablesStampEveryRecordNames) {
  const Parsed p = parse({"--version"});
  EXPECT_NE(p.out.find(" " + knowledge().provenance().tables + "\n"), std::string::npos) << p.out;
}

TEST(Options, WhatTheProgramRunsWith) {
  const Parsed none = parse({});
  EXPECT_FALSE(none.options.exit_status);
  EXPECT_FALSE(none.options.quiet);
  EXPECT_FALSE(none.options.record_file);

  for (const auto& args : {std::vector<const char*>{"--quiet", "--record", "/tmp/r.txt"},
                           std::vector<const char*>{"-q", "--record=/tmp/r.txt"}}) {
    const Parsed p = parse(args);
    EXPECT_FALSE(p.options.exit_status) << p.err;
    EXPECT_TRUE(p.options.quiet);
    EXPECT_EQ(p.options.record_file.value_or(""), "/tmp/r.txt");
    EXPECT_EQ(p.out + p.err, "");
  }
}

TEST(Options, TheRecordSwitches) {
  struct Case {
    std::vector<const char*> args;
    bool no_record, record_default;
  } cases[] = {
      {{}, false, false},
      {{"--no-record"}, true, false},
      {{"--record-default"}, false, true},
      {{"--record-default", "--no-record"}, true, true},  // --no-record wins, later
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.args);
    EXPECT_FALSE(p.options.exit_status) << p.err;
    EXPECT_EQ(p.options.no_record, c.no_record);
    EXPECT_EQ(p.options.record_default, c.record_default);
    EXPECT_EQ(p.out + p.err, "");
  }
}

TEST(Options, TheUsageFitsAnEightyColumnTerminal) {
  const Parsed p = parse({"--help"});
  std::istringstream lines(p.out);
  for (std::string line; std::getline(lines, line);) {
    size_t columns = 0;  // UTF-8: count the characters, not the bytes
    for (unsigned char c : line) columns += (c & 0xC0) != 0x80;
    EXPECT_LE(columns, 80u) << line;
  }
}

}  // namespace
}  // namespace glx
