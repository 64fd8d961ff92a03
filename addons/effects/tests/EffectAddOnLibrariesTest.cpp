// The four effect add-on libraries as the host meets them: loaded from the stage, their one export, their
// records and refusals, the binding each entry builds on its effect block, and the component host opening
// every entry by class id and sub-id.
#include <QLibrary>
#include <QWidget>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "EffectTestSupport.h"
#include "GenericEditorTestSupport.h"
#include "R7QTestSupport.h"
#include "devicelink/MeterNotifier.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/CompIPropertyPage.h"
#include "genericeditor/UserInterfaceServer.h"
#include "memapi/AddOnInterface.h"
#include "memapi/Notifiers.h"
#include "platform/com/InterfaceIds.h"
#include "platform/testsupport/FakeHostView.h"

namespace effect_add_on_libraries_test
{

using effect_test_support::Bound;
using effect_test_support::boundAddresses;
using effect_test_support::expectHostOpens;
using effect_test_support::expectRecords;
using effect_test_support::exportedNames;
using effect_test_support::kFailure;
using effect_test_support::loadAddOn;
using effect_test_support::staged;

// What is expected of one library. The tests loop over these rows, so another wah or compressor
// library needs a row here rather than a test of its own.
struct Library
{
    const char* file;
    const char* title;
    const char* classId; // the sixteen bytes in hex
    // Entries are numbered from 1 to this count, so entries + 1 is the first number that must be
    // refused.
    int entries;
    const char* widgetClass;
};

// Used by the tests and, through filesOf, by the host fixture to choose which libraries it stages.
const Library kLibraries[] = {
    {"libvst_tarnlow_pvxWahTouch_addon.so", "PVX_Wah_Touch", "6FF672DD60B14C8C90DBBB79C1A33738", 2,
     "PvxWahTouchEditor"},
    {"libvst_tarnlow_pvxWahAuto_addon.so", "PVX_Wah_Auto", "92CFD0B7155C45248EBC0384BCA441A8", 2,
     "PvxWahAutoEditor"},
    {"libvst_tarnlow_pvxWahPedal_addon.so", "PVX_Wah_Pedal", "6F3D7A35134B408693BA5FB9E9C0B658", 2,
     "PvxWahPedalEditor"},
    {"libvst_tarnlow_pvxComp376_addon.so", "PVX_Comp376", "571AC43BF1E4483FB5163DBB619A467F", 3,
     "PvxComp376Editor"},
};

TEST(EffectAddOnLibraries, EachExportsOnlyItsFactory)
{
    // The whole set of names is compared, so an additional exported symbol fails the test just as
    // a missing factory does.
    for (const Library& library : kLibraries)
        EXPECT_EQ(exportedNames(staged(library.file)), std::set<std::string>{"r7q_factory"}) << library.file;
}

TEST(EffectAddOnLibraries, RecordsCountsAndRefusals)
{
    for (const Library& library : kLibraries)
    {
        IGenericEditorPluginInterface* addOn = loadAddOn(library.file);
        // An assertion that ends the test, because the calls below go through this pointer.
        ASSERT_NE(addOn, nullptr) << library.file;
        int status = -1;
        EXPECT_EQ(addOn->GP_editorCount(&status), library.entries) << library.file;
        // A fatal failure inside a helper only returns from the helper; this macro makes it end
        // the test as well.
        ASSERT_NO_FATAL_FAILURE(
            expectRecords(addOn, library.file, library.classId, library.title, library.entries));
        // Set to 0, the success value, so the check below shows that the refusal wrote its own
        // status.
        status = 0;
        EXPECT_EQ(addOn->GP_inforamtion(library.entries + 1, &status), nullptr);
        EXPECT_EQ(status, kFailure);
        status = 0;
        EXPECT_EQ(addOn->GP_create(library.entries + 1, &status), nullptr) << library.file;
        EXPECT_EQ(status, kFailure);

        // Starts as a pointer that is not null, to show that a refused lookup clears it.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(addOn->QueryInterface(PlatformCom::uuid("0958ECA1-6709-4267-9696-33D56FEC4F6A"), &out),
                  static_cast<int>(0x80000004u));
        EXPECT_EQ(out, nullptr);
        // Reaching 0 shows that the test held the one remaining reference and that the refused
        // lookup added none.
        EXPECT_EQ(addOn->Release(), 0u);
    }
}

// Goes the way a host goes: create the window, fetch its extensions, hand it the memory API, and
// then look at the addresses it has bound.
TEST(EffectAddOnLibraries, EachEntryBindsItsBlockWithItsMeter)
{
    const struct
    {
        // The entry number picks the block: 1 the voice insertion, 2 the multi insertion, 3 the
        // multi master effect.
        int entry;
        const char* table;
        const char* meter;
    } blocks[] = {{1, "FCkVoiceInsertionBlockParam16", "FCkVoiceInsertionBlockMeter/kLevelMeter"},
                  {2, "FDkMultiInsertionBlockParam16", "FDkMultiInsertionBlockMeter/kLevelMeter"},
                  {3, "00kMultiMasterEffectParam16", "00kMultiMasterEffectMeter/kLevelMeter"}};
    for (const Library& library : kLibraries)
    {
        IGenericEditorPluginInterface* addOn = loadAddOn(library.file);
        ASSERT_NE(addOn, nullptr);
        for (const auto& block : blocks)
        {
            // The wah libraries have two entries, so the master block is tried with the compressor
            // alone.
            if (block.entry > library.entries)
                continue;
            // A new memory API for each entry holds just that entry's block. It is declared before
            // the window and so is still there when the window is deleted.
            r7q_test_support::BlockMemAPIHolder api;
            // The meter block's name is the part of the address before the slash:
            // "FCkVoiceInsertionBlockMeter/kLevelMeter" gives "FCkVoiceInsertionBlockMeter".
            api->addBlock(QString::fromLatin1(block.table), 100, 3,
                          QString::fromLatin1(block.meter).section(QLatin1Char('/'), 0, 0), 101);
            int status = -1;
            QWidget* window = addOn->GP_create(block.entry, &status);
            ASSERT_NE(window, nullptr) << library.file << " entry " << block.entry;
            EXPECT_EQ(status, 0);
            EXPECT_STREQ(window->metaObject()->className(), library.widgetClass);
            // A top-level window that deletes itself when closed; here it is not closed, so the
            // test deletes it below.
            EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
            EXPECT_EQ(window->parentWidget(), nullptr);
            EXPECT_EQ(window->size(), QSize(312, 166));
            IEditorExtensions* extensions = addOn->GP_extension(window, &status);
            ASSERT_NE(extensions, nullptr);
            IGenericEditorPluginInterface* module = nullptr;
            EXPECT_EQ(extensions->EX_module(&module), 0);
            // The window must name the add-on that created it as its module.
            EXPECT_EQ(module, addOn);
            // The memory API is handed over in this call, so the bound addresses are read after it
            // and not before.
            EXPECT_EQ(extensions->EX_postInitialize(api.api), 0);

            const Bound bound = boundAddresses(window);
            EXPECT_EQ(bound.parameters.size(), 16u);
            // One address is checked in full, so that sixteen parameters of a wrong block would
            // not pass on their number alone.
            EXPECT_TRUE(
                bound.parameters.count(QStringLiteral("%1/kParameter5").arg(QLatin1String(block.table))))
                << library.file << " entry " << block.entry;
            // The whole list is compared: exactly one meter, and that of the entry's own block.
            EXPECT_EQ(bound.meters, QStringList{QString::fromLatin1(block.meter)});
            delete window;
        }
        // Released after the last window of this library has been deleted, since the windows refer
        // to the add-on as their module.
        addOn->Release();
    }
}

// The component host over a temporary install tree holding these staged libraries.
class EffectAddOnsInTheHost : public effect_test_support::AddOnsInTheHost
{
protected:
    // The file names come from kLibraries, so the staged set and the expectations below cannot
    // drift apart.
    EffectAddOnsInTheHost() : AddOnsInTheHost(effect_test_support::filesOf(kLibraries)) {}
};

TEST_F(EffectAddOnsInTheHost, TheHostLoadsTheFourAndOpensEveryEntryByClassIdAndSubId)
{
    // Checked first, because the loop below expects each library to be present in the host.
    ASSERT_EQ(m_component->modules().size(), 4);
    CUserInterfaceServer* server = m_component->ui();
    ASSERT_NE(server, nullptr);
    for (const Library& library : kLibraries)
        ASSERT_NO_FATAL_FAILURE(
            expectHostOpens(server, library.file, library.classId, library.entries, library.widgetClass,
                            [](QWidget* window, int) { EXPECT_EQ(window->size(), QSize(312, 166)); }));
}

} // namespace effect_add_on_libraries_test
