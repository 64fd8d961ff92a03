// The main of the Qt test programs: the process's QApplication exists before the first test, as in the
// standalone program, so the application server adopts it. A child process started with
// TARNLOW_TEST_NO_APPLICATION set runs without one (for the tests of what happens then).
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QApplication> application;
    if (!std::getenv("TARNLOW_TEST_NO_APPLICATION"))
        application = std::make_unique<QApplication>(argc, argv);
    const int result = RUN_ALL_TESTS();
    application.reset();
    return result;
}
