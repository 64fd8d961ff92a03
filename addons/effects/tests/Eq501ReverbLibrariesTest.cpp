// The EQ 501 and the room and hall reverb add-on libraries as the host meets them: loaded from the stage,
// their one export, their records and refusals, the binding each entry builds on its effect block (the
// reverbs without a meter notifier), and the component host opening every entry by class id and sub-id.
#include <QImage>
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

namespace eq501_reverb_libraries_test
{

using effect_test_support::Bound;
using effect_test_support::boundAddresses;
using effect_test_support::expectHostOpens;
using effect_test_support::expectRecords;
using effect_test_support::exportedNames;
using effect_test_support::kFailure;
using effect_test_support::loadAddOn;
using effect_test_support::staged;

struct Entry
{
    int number;
    const char* table;
};

struct Library
{
    const char* file;
    const char* title;
    const char* classId; // the sixteen bytes of the record, in hex
    const char* widgetClass;
    int entries;
    Entry bindings[2];
};

const Library kLibraries[] = {
    {"libvst_tarnlow_pvxEq501_addon.so",
     "PVX_EQ501",
     "6CF6426E4B07453CAF0DF36444049E2F",
     "PvxEq501Editor",
     2,
     {{1, "FCkVoiceInsertionBlockParam16"}, {2, "FDkMultiInsertionBlockParam16"}}},
    {"libvst_tarnlow_pvxReverbRoom_addon.so",
     "PVX_Reverb_Room",
     "FE6DE772986C4181AEC59773AA39EA08",
     "PvxReverbRoomEditor",
     1,
     {{1, "00kMultiReverbParam16"}, {0, nullptr}}},
    {"libvst_tarnlow_pvxReverbHall_addon.so",
     "PVX_Reverb_Hall",
     "B0C4803FA6D34503B7ED5EA18B21EA4A",
     "PvxReverbHallEditor",
     1,
     {{1, "00kMultiReverbParam16"}, {0, nullptr}}},
};

TEST(Eq501ReverbLibraries, EachExportsOnlyItsFactory)
{
    for (const Library& library : kLibraries)
        EXPECT_EQ(exportedNames(staged(library.file)), std::set<std::string>{"r7q_factory"}) << library.file;
}

TEST(Eq501ReverbLibraries, CountsRecordsAndRefusals)
{
    for (const Library& library : kLibraries)
    {
        IGenericEditorPluginInterface* addOn = loadAddOn(library.file);
        ASSERT_NE(addOn, nullptr) << library.file;
        int status = -1;
        EXPECT_EQ(addOn->GP_editorCount(&status), library.entries) << library.file;
        EXPECT_EQ(status, 0);
        ASSERT_NO_FATAL_FAILURE(
            expectRecords(addOn, library.file, library.classId, library.title, library.entries));
        // A reverb's entry 2, the EQ's entry 3.
        status = 0;
        EXPECT_EQ(addOn->GP_inforamtion(library.entries + 1, &status), nullptr) << library.file;
        EXPECT_EQ(status, kFailure);
        status = 0;
        EXPECT_EQ(addOn->GP_create(library.entries + 1, &status), nullptr) << library.file;
        EXPECT_EQ(status, kFailure);
        EXPECT_EQ(addOn->Release(), 0u);
    }
}

TEST(Eq501ReverbLibraries, EachEntryBindsSixteenParametersOfItsBlockAndNoMeter)
{
    for (const Library& library : kLibraries)
    {
        IGenericEditorPluginInterface* addOn = loadAddOn(library.file);
        ASSERT_NE(addOn, nullptr);
        for (const Entry& entry : library.bindings)
        {
            if (entry.number == 0)
                continue;
            r7q_test_support::BlockMemAPIHolder api;
            const QString table = QString::fromLatin1(entry.table);
            // The block's meter is there to be bound; none of these editors binds it.
            api->addBlock(table, 100, 3,
                          table.section(QLatin1String("Param16"), 0, 0) + QStringLiteral("Meter"), 101);
            int status = -1;
            QWidget* window = addOn->GP_create(entry.number, &status);
            ASSERT_NE(window, nullptr) << library.file << " entry " << entry.number;
            EXPECT_STREQ(window->metaObject()->className(), library.widgetClass);
            EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
            EXPECT_EQ(window->size(), QSize(312, 166));
            IEditorExtensions* extensions = addOn->GP_extension(window, &status);
            ASSERT_NE(extensions, nullptr);
            EXPECT_EQ(extensions->EX_postInitialize(api.api), 0);

            const Bound bound = boundAddresses(window);
            std::set<QString> expected;
            for (int n = 1; n <= 16; ++n)
                expected.insert(QStringLiteral("%1/kParameter%2").arg(table).arg(n));
            EXPECT_EQ(bound.parameters, expected) << library.file << " entry " << entry.number;
            EXPECT_EQ(bound.meters.size(), 0) << library.file;
            EXPECT_TRUE(window->findChildren<CMeterNotifier*>().isEmpty());
            delete window;
        }
        addOn->Release();
    }
}

// The component host over a temporary install tree holding these staged libraries.
class Eq501ReverbInTheHost : public effect_test_support::AddOnsInTheHost
{
protected:
    Eq501ReverbInTheHost() : AddOnsInTheHost(effect_test_support::filesOf(kLibraries)) {}
};

TEST_F(Eq501ReverbInTheHost, TheHostLoadsTheThreeAndOpensEveryEntryByClassIdAndSubId)
{
    ASSERT_EQ(m_component->modules().size(), 3);
    CUserInterfaceServer* server = m_component->ui();
    ASSERT_NE(server, nullptr);
    for (const Library& library : kLibraries)
        ASSERT_NO_FATAL_FAILURE(
            expectHostOpens(server, library.file, library.classId, library.entries, library.widgetClass));
}

// The images the EQ 501 and reverb panels name, as the skins provide them: each at the size its panel draws
// (frames stacked), and the strips the panels key on magenta clear at their corners.
TEST(Eq501ReverbImages, EachImageHasItsPanelsSizeAndFrames)
{
    const effect_test_support::PanelImage images[] = {
        {":/img/dneq_knb_q.png", 26, 24, 31, true},    {":/img/dneq_knb_f.png", 26, 24, 31, true},
        {":/img/dneq_knb_g.png", 26, 24, 31, true},    {":/img/dneq_knb_vol.png", 24, 24, 31, false},
        {":/img/dneq_bak.png", 312, 166, 1, false},    {":/img/prev_fon.png", 7, 7, 17, false},
        {":/img/prev_bak_rom.png", 100, 12, 1, false}, {":/img/prev_bak_hal.png", 100, 12, 1, false},
        {":/img/prev_led.png", 3, 3, 8, false},        {":/img/prev_sld.png", 9, 14, 1, true},
        {":/img/prev_txt.png", 93, 9, 11, false},      {":/img/prev_bak.png", 312, 166, 1, false},
    };
    ASSERT_NO_FATAL_FAILURE(effect_test_support::expectImages(images));
    // The dot's eight frames rise from darkest to brightest.
    const QImage dots(QStringLiteral(":/img/prev_led.png"));
    for (int frame = 1; frame < 8; ++frame)
        EXPECT_GT(qGray(dots.pixel(1, frame * 3 + 1)), qGray(dots.pixel(1, frame * 3 - 2))) << frame;
}

} // namespace eq501_reverb_libraries_test
