// --version prints the version the build gives the game (the project's
// version in CMakeLists.txt, handed to this test by the same build), then
// ends with status 0 without reading its input or playing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"

namespace {

TEST(Version, PrintsTheBuildsVersionAndPlaysNothing) {
    const std::string version = HEXGAME_VERSION;
    // The build's version is numbers joined by dots, so an empty or mangled
    // one fails here too.
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
    for (const std::string &input : {std::string(), std::string("5\n3c\n-1a\n")}) {
        SCOPED_TRACE("input \"" + escaped_bytes(input) + "\"");
        const program_run run = run_program(HEXGAME_PROGRAM, {"--version"}, input);
        ASSERT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.output, "hexgame " + version + "\n")
            << describe_difference("hexgame " + version + "\n", run.output);
    }
}

}  // namespace
