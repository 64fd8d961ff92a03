#include <gtest/gtest.h>

namespace fifo_carrier_test
{
} // namespace fifo_carrier_test
