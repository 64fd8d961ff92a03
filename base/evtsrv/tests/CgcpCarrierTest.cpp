#include <gtest/gtest.h>

namespace cgcp_carrier_test
{
} // namespace cgcp_carrier_test
