#include "util/fatal.h"

#include <gtest/gtest.h>

#include <string>

namespace tova::test {
namespace {

// The prelude's step comes before the handler, once; a scope that ends
// gives the outer step back.
TEST(FatalErrorPrelude, RunsBeforeTheHandlerOnceAndNests) {
  std::string order;
  SetFatalErrorHandler([&order](const std::string& message) { order += "handler(" + message + ")"; });
  {
    FatalErrorPrelude outer([&order] { order += "outer "; });
    {
      FatalErrorPrelude inner([&order] { order += "inner "; });
      EXPECT_THROW(FatalError("first"), FatalErrorExit);
      EXPECT_EQ(order, "inner handler(first)");
      order.clear();
      EXPECT_THROW(FatalError("again"), FatalErrorExit);  // both used up
      EXPECT_EQ(order, "");
    }
    EXPECT_THROW(FatalError("outside"), FatalErrorExit);
    EXPECT_EQ(order, "outer ");
  }
  order.clear();
  EXPECT_THROW(FatalError("none"), FatalErrorExit);
  EXPECT_EQ(order, "");
  SetFatalErrorHandler(nullptr);
}

}  // namespace
}  // namespace tova::test
