// A GoogleTest program that includes this header puts every setting back
// (reset_settings, tests/support/settings_reset.h) before and after each of
// its tests, however the test ends (an ASSERT that returns early included),
// so that no setting leaks from one case into the next and no test writes a
// default again.
#ifndef HEXGAME_TESTS_SETTINGS_LISTENER_H
#define HEXGAME_TESTS_SETTINGS_LISTENER_H

#include <gtest/gtest.h>

#include "tests/support/settings_reset.h"

// The listener that calls reset_settings around every test, registered once
// per program by the inline variable below.
class settings_reset_listener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { reset_settings(); }
    void OnTestEnd(const ::testing::TestInfo &) override { reset_settings(); }
};

inline bool register_settings_reset() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new settings_reset_listener);
    return true;
}
inline const bool settings_reset_registered = register_settings_reset();

#endif
