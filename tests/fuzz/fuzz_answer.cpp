// Fuzzes the number reader and the answer rule: any typed line reads as a number (never
// NaN), and dispatch sends a value that rounds, halves to even, into 1..n to that target and
// every other value (NaN and the infinities among them) to the fallback.
// Input: one byte for the number of targets, four bytes of a float's bit pattern, then the
// typed line.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/answer.h"
#include "engine/number.h"

namespace glx {
namespace {

[[noreturn]] void finding(const char* what, double value) {
  std::fprintf(stderr, "finding: %s (%.17g)\n", what, value);
  std::abort();
}

// The target a value must choose, worked out apart from dispatch: -1 for the fallback.
int expected_target(float answer, size_t n) {
  if (!std::isfinite(answer)) return -1;
  const double x = answer;
  const double below = std::floor(x);
  const double part = x - below;  // exact: a float's fraction fits a double
  double k = part < 0.5 ? below : part > 0.5 ? below + 1 : below;
  if (part == 0.5 && std::fmod(below, 2.0) != 0) k = below + 1;
  if (k < 1 || k > static_cast<double>(n)) return -1;
  return static_cast<int>(k) - 1;
}

void check_dispatch(float answer, const std::vector<NodeId>& targets, const NodeId& fallback) {
  const NodeId& got = dispatch(answer, targets, fallback);
  const int want = expected_target(answer, targets.size());
  const NodeId* expected = want < 0 ? &fallback : &targets[static_cast<size_t>(want)];
  if (&got != expected) finding("dispatch chose another target", answer);
}

}  // namespace
}  // namespace glx

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace glx;
  if (size < 5) return 0;
  std::vector<NodeId> targets;
  for (int i = 0, n = data[0] % 12; i < n; ++i)
    targets.push_back(std::string("T").append(std::to_string(i + 1)));
  const NodeId fallback = "F";
  float bits;
  std::memcpy(&bits, data + 1, sizeof bits);
  const std::string line(reinterpret_cast<const char*>(data + 5), size - 5);

  const double number = parse_number(line);
  if (std::isnan(number)) finding("parse_number gave NaN", number);
  const float answer = answer_value(line);
  if (std::isnan(answer)) finding("answer_value gave NaN", answer);
  const float single = to_single(number);
  if (std::memcmp(&answer, &single, sizeof answer) != 0)
    finding("answer_value is not the number in single precision", answer);

  // Leading blanks are skipped; a sign before a number starting with a digit only signs it;
  // a based number is a 16-bit value.
  if (parse_number(" \t " + line) != number) finding("leading blanks changed the number", number);
  if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
    if (parse_number("-" + line) != -number) finding("a minus sign did more than negate", number);
    if (parse_number("+" + line) != number) finding("a plus sign changed the number", number);
  }
  if (!line.empty() && line[0] == '&' &&
      (number != std::trunc(number) || number < -32768 || number > 32767))
    finding("a based number outside 16 bits", number);

  check_dispatch(answer, targets, fallback);
  check_dispatch(bits, targets, fallback);
  return 0;
}
