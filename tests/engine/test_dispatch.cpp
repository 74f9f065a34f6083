// The answer rule: typed lines through parse_number, single precision and the rounding to
// a target, including answers no 16-bit dispatch can hold.
#include <gtest/gtest.h>

#include "engine/number.h"
#include "engine/answer.h"

namespace glx {
namespace {

const std::vector<NodeId> kThree{"A", "B", "C"};

struct Case {
  const char* typed;
  const char* target;
};

TEST(Dispatch, TypedAnswersChooseTargets) {
  const Case cases[] = {
      {" 2", "B"},       {"2abc", "B"},     {"2,7", "B"},   {"2.4", "B"},   {"2.5", "B"},
      {"1.5", "B"},      {"&H2", "B"},      {"1", "A"},     {"3", "C"},     {"3.4999999", "Z"},
      {"0.5", "Z"},      {"-1", "Z"},       {"4", "Z"},     {"abc", "Z"},   {"", "Z"},
      {"32767", "Z"},    {"-32768", "Z"},   {"32768", "Z"}, {"1E39", "Z"},  {"-1E39", "Z"},
      {"1E+30", "Z"},    {"2.5000001", "B"}, {"&HFFFF", "Z"}, {"0", "Z"},
  };
  for (const Case& c : cases) {
    const float answer = to_single(parse_number(c.typed));
    EXPECT_EQ(dispatch(answer, kThree, "Z"), c.target) << "typed \"" << c.typed << '"';
  }
}

TEST(Dispatch, ThreePointFourNinesIsHeldAsThreeAndAHalf) {
  EXPECT_EQ(to_single(parse_number("3.4999999")), 3.5f);
  const std::vector<NodeId> four{"A", "B", "C", "D"};
  EXPECT_EQ(dispatch(to_single(parse_number("3.4999999")), four, "Z"), "D");
}

TEST(Dispatch, HalvesRoundToTheEvenNeighbour) {
  const std::vector<NodeId> nine{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
  const std::pair<float, const char*> cases[] = {
      {0.5f, "Z"}, {1.5f, "2"}, {2.5f, "2"}, {3.5f, "4"}, {4.5f, "4"}, {8.5f, "8"}, {9.5f, "Z"},
  };
  for (auto [answer, target] : cases) EXPECT_EQ(dispatch(answer, nine, "Z"), target) << answer;
}

}  // namespace
}  // namespace glx
