#include <gtest/gtest.h>

namespace socket_carrier_test
{
} // namespace socket_carrier_test
