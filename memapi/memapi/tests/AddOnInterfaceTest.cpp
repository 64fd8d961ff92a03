/*
 * Checks what an add-on gets from the interface when it overrides only the basic calls. A minimal
 * add-on hands out one record, and the test calls it through the interface, so that the inherited
 * defaults run. It follows a record from its request through its default fields to its release.
 */
#include <QKeySequence>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include "memapi/AddOnInterface.h"

namespace AddOnInterfaceTest
{

// An add-on that answers its own records and keeps every default of the interface.
class MinimalAddOn final : public IGenericEditorPluginInterface
{
public:
    HRESULT QueryInterface(CFUUIDBytes, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts, as the add-on lives on the test's stack and is not destroyed by a last
    // Release.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    int GP_initialize(IMemAPI*, IClientServices*) override { return 0; }
    int GP_terminate() override { return 0; }
    int GP_uiEvent(unsigned int) override { return 0; }
    int GP_editorCount(int*) override { return 1; }
    TGP_Information* GP_inforamtion(int entry, int* status) override
    {
        // Noted before the entry is checked, so that requests without a record are seen too.
        asked.push_back(entry);
        if (status)
            *status = 0;
        if (entry != 1)
            return nullptr;
        // The record and the objects it points to belong to the caller until it passes the record
        // to GP_releaseInformation.
        auto* info = new TGP_Information;
        info->title = new QString(QStringLiteral("Title"));
        info->shortcut = new QKeySequence(QStringLiteral("Ctrl+Z"));
        info->menuPath = new QString(QStringLiteral("&Edit[/]&Undo"));
        return info;
    }
    int GP_releaseInformation(TGP_Information* info) override
    {
        delete info;
        return 0;
    }
    QWidget* GP_create(int, int*) override { return nullptr; }
    IEditorExtensions* GP_extension(QWidget*, int*) override { return nullptr; }

    std::vector<int> asked;
};

TEST(AddOnInterfaceTest, TheRawRecordIsTheOrdinaryOneAndTheOtherDefaultsDoNothing)
{
    MinimalAddOn addOn;
    IGenericEditorPluginInterface& face = addOn;
    // Starts at -1, so that the 0 expected below proves the status was passed on and written.
    int status = -1;
    TGP_Information* raw = face.GP_rawInformation(1, &status);
    ASSERT_NE(nullptr, raw);
    EXPECT_EQ(0, status);
    // One raw request must lead to exactly one ordinary request, with the entry number unchanged.
    EXPECT_EQ(std::vector<int>{1}, addOn.asked);
    EXPECT_EQ(QStringLiteral("&Edit[/]&Undo"), *raw->menuPath);
    // The defaults of a new record.
    EXPECT_TRUE(raw->classId.isNull());
    EXPECT_EQ(nullptr, raw->pluginOverride);
    EXPECT_EQ(2200, raw->menuGroup);
    EXPECT_EQ(2200, raw->menuOrder);
    EXPECT_EQ(0x0001, raw->flags);
    EXPECT_EQ(1, raw->reserved);
    EXPECT_EQ(-1, raw->menuId);
    EXPECT_EQ(-1, raw->itemId);
    EXPECT_EQ(0, raw->createId);
    EXPECT_EQ('\0', raw->windowControlName[0]);
    // Freed with what it owns (the sanitizer build reports a leak otherwise).
    EXPECT_EQ(0, face.GP_releaseInformation(raw));
    EXPECT_EQ(nullptr, face.GP_rawInformation(2, nullptr));

    QWidget widget;
    // The default refuses with a failure code; the cast is needed because the code does not fit a
    // positive int.
    EXPECT_EQ(static_cast<int>(0x80000001u), face.GP_selectSubId(&widget, 3));
    EXPECT_EQ(nullptr, face.GP_queryInterface(QUuid::createUuid()));
}

} // namespace AddOnInterfaceTest
