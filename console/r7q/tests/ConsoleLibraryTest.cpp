#include <gtest/gtest.h>

// Placeholder so that the test program has a source until the memory API core lands.
TEST(ConsoleLibrary, Builds) { SUCCEED(); }
