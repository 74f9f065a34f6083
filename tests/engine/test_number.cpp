// parse_number: every typed line reads as some number.
#include <gtest/gtest.h>

#include <string>

#include "engine/number.h"

namespace glx {
namespace {

TEST(ParseNumber, TypedLines) {
  const std::pair<std::string, double> cases[] = {
      {"", 0},
      {"  7", 7},
      {"\t7", 7},
      {"7abc", 7},
      {"2,5", 2},
      {"2.5", 2.5},
      {"-1", -1},
      {"+3", 3},
      {"- 1", 0},
      {".", 0},
      {".5", 0.5},
      {"5.", 5},
      {"-.5", -0.5},
      {"1E1", 10},
      {"1d2", 100},
      {"1e-1", 0.1},
      {"25E-1", 2.5},
      {"1E", 0},
      {"1E+", 0},
      {"1Ex", 0},
      {"&H1F", 31},
      {"&h1f", 31},
      {"&17", 15},
      {"&O17", 15},
      {"&q17", 15},
      {"&B101", 5},
      {"&B102", 2},
      {"&9", 0},
      {"&", 0},
      {"&H", 0},
      {"&HFFFF", -1},
      {"&H8000", -32768},
      {"&H7FFF", 32767},
      {"&H10000", 0},
      {"&HG", 0},
      {std::string(19, '0') + "1", 0},
      {std::string(17, '0') + "1", 1},
      {"123456789012345678", 123456789012345678.0},
      {"1234567890123456789", 0},
      {"0.00000000000000001", 1e-17},
      {"1E306", 1e306},
      {"1E307", 0},
      {"1.5E307", 1.5e306 * 10},
      {"1E-306", 1e-306},
      {"1E-307", 0},
      {"1E325", 0},
      {"1E0000000000000000000000000001", 10},  // leading zeros of an exponent do not count
      {"abc", 0},
      {"--1", 0},
      {"3.4999999", 3.4999999},
  };
  for (const auto& [line, expected] : cases) {
    EXPECT_DOUBLE_EQ(parse_number(line), expected) << '"' << line << '"';
  }
}

}  // namespace
}  // namespace glx
