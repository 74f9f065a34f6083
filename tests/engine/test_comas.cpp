// The comatose-states consultation run through the engine: every conclusion, the screens
// its questions leave, and the ways back to the menu.
#include <gtest/gtest.h>

#include "tests/support/session.h"

namespace glx::test {
namespace {

TEST(Comas, TypicalRunReachesKetoacidoticComa) {
  Session s;
  EXPECT_EQ(s.run_program("\r7\r\r\r"), Session::End::OutOfKeys);
  EXPECT_EQ(s.text_at(12, 19, 42), "ЭТО ДИАБЕТИЧЕСКАЯ (кетоацидотическая) КОМА");
}

}  // namespace
}  // namespace glx::test
