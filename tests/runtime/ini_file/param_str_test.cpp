/*
 * Checks that ParamStr returns arguments unaltered, spaces and non-ASCII kept, and an empty string
 * for an index below zero or past the count, index 0 included.
 */
#include "runtime/param_str.h"

#include <gtest/gtest.h>

#include "tests/support/printers.h"

namespace {

TEST(ParamStrTest, ReturnsArgumentsAsGivenAndEmptyOutsideThem) {
  char arg0[] = "./電卓";
  char arg1[] = " -x ";
  char* argv[] = {arg0, arg1, nullptr};
  SetCommandLine(2, argv);
  EXPECT_EQ(ParamStr(0), QStringLiteral("./電卓"));
  EXPECT_EQ(ParamStr(1), QStringLiteral(" -x "));
  EXPECT_EQ(ParamStr(2), QString());
  EXPECT_EQ(ParamStr(-1), QString());
}

TEST(ParamStrTest, NoArgumentsGivesAnEmptyProgramName) {
  char* argv[] = {nullptr};
  SetCommandLine(0, argv);
  EXPECT_EQ(ParamStr(0), QString());
}

}  // namespace
