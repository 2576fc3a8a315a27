// What the environment says of colour and of the terminal, value by value as
// the system gives it (null: the variable is not set).

#include "_console/environment_conventions.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(ColourRefused, WhenNoColorIsSetToAnything) {
  EXPECT_FALSE(ColourRefused(nullptr));
  EXPECT_FALSE(ColourRefused(""));
  EXPECT_TRUE(ColourRefused("1"));
  EXPECT_TRUE(ColourRefused("0"));  // any value, "0" and "false" too
  EXPECT_TRUE(ColourRefused("false"));
}

TEST(TerminalTakesSequences, UnlessTermIsUnsetEmptyOrDumb) {
  EXPECT_FALSE(TerminalTakesSequences(nullptr));
  EXPECT_FALSE(TerminalTakesSequences(""));
  EXPECT_FALSE(TerminalTakesSequences("dumb"));
  EXPECT_TRUE(TerminalTakesSequences("xterm-256color"));
  EXPECT_TRUE(TerminalTakesSequences("screen"));
  EXPECT_TRUE(TerminalTakesSequences("dumb-emacs-ansi"));  // only the exact name
}

}  // namespace
}  // namespace console
