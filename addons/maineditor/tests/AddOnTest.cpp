// The main editor add-on object: its entries, its records and its commands.
#include <gtest/gtest.h>

#include <QKeySequence>
#include <QString>

#include "maineditor/MainEditorAddOn.h"

namespace AddOnTest
{

constexpr int kFailure = static_cast<int>(0x80000008u);

TEST(MainEditorAddOn, OffersNineEntriesAndNoRecordOutsideThem)
{
    auto* addOn = new mainEditorAddOn;
    int status = -1;
    EXPECT_EQ(9, addOn->GP_editorCount(&status));
    EXPECT_EQ(0, status);
    for (int entry : {0, 10, -1})
    {
        status = 0;
        EXPECT_EQ(nullptr, addOn->GP_inforamtion(entry, &status)) << entry;
        EXPECT_EQ(kFailure, status) << entry;
    }
    EXPECT_EQ(0u, addOn->Release());
}

} // namespace AddOnTest
