#include <gtest/gtest.h>

#include "bda/BulkTypes.h"

namespace bulk_message_test
{
TEST(BulkMessage, Placeholder) {}
} // namespace bulk_message_test
