// The add-on object: its records, the dialogs it creates and the choices it keeps.
#include <gtest/gtest.h>

#include "SyncTestSupport.h"
#include "syncaddon/SyncInitAddOn.h"

namespace SyncAddOnTest
{
using namespace SyncTestSupport;

TEST(SyncAddOn, CountsSevenEntries)
{
    auto* addOn = new SyncInitAddOn;
    int status = -1;
    EXPECT_EQ(addOn->GP_editorCount(&status), 7);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(addOn->GP_editorCount(nullptr), 7);
    EXPECT_EQ(addOn->Release(), 0u);
}

} // namespace SyncAddOnTest
