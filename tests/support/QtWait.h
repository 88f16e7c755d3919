// Waiting for the window in GoogleTest cases. QtTest's QTRY_ macros report to QtTest, which does
// not run here: a condition that never came printed "FAIL!" and the case still passed.
#pragma once

#include <QTest>

namespace tw::test {

// Runs Qt's events until Condition holds (true) or the time is up (false); assert on it.
template <class TCondition>
[[nodiscard]] bool WaitUntil(TCondition Condition, int Milliseconds = 5000) {
  return QTest::qWaitFor(Condition, Milliseconds);
}

}  // namespace tw::test

// Kept out of these tests: see above.
#undef QTRY_VERIFY
#undef QTRY_COMPARE
#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_COMPARE_WITH_TIMEOUT
