/*
 * Runs every path of a shared case table through both path checks and expects the two to agree on
 * it.
 */
#include "payload/stored_path.h"

#include <gtest/gtest.h>

#include "tests/unit/payload/stored_path_cases.h"

namespace {

TEST(StoredPathRule, Table) {
  for (const storedpathcases::Case& c : storedpathcases::Cases()) {
    EXPECT_EQ(payload::CheckStoredPath(c.path), c.fault) << c.path;
    EXPECT_EQ(payload::IsSoundStoredPath(c.path), c.fault == payload::PathFault::kNone) << c.path;
  }
}

}  // namespace
