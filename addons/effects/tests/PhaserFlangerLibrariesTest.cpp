// The stereo phaser, mono phaser and flanger add-on libraries as the host meets them (loaded from the stage:
// their one export, records and refusals, the binding each of the three entries builds, with no meter; the
// component host opening every entry by class id and sub-id), and the images their panels name, as the
// widgets library's skins provide them.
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

namespace phaser_flanger_libraries_test
{

using effect_test_support::Bound;
using effect_test_support::boundAddresses;
using effect_test_support::expectHostOpens;
using effect_test_support::exportedNames;
using effect_test_support::kFailure;
using effect_test_support::loadAddOn;
using effect_test_support::staged;

// What one library must report about itself. Its three entries share the same title, class id and
// widget class, so one row serves them all.
struct Library
{
    const char* file;
    const char* title;
    const char* classId; // the sixteen bytes in hex
    const char* widgetClass;
};

// The class ids are written in upper case because the test converts the reported bytes to
// upper-case hex before comparing.
const Library kLibraries[] = {
    {"libvst_tarnlow_pvxPhaserStereo_addon.so", "PVX_Phaser_Stereo", "D577377B300349BBB0EC5C01694FBDA7",
     "PvxPhaserStereoEditor"},
    {"libvst_tarnlow_pvxPhaserMono_addon.so", "PVX_Phaser_Mono", "0B6364F75001444BA9DD8CC020E12A3B",
     "PvxPhaserMonoEditor"},
    {"libvst_tarnlow_pvxFlanger_addon.so", "PVX_Flanger", "0642D776AA2E4A3A95D39F619A81186E",
     "PvxFlangerEditor"},
};

TEST(PhaserFlangerLibraries, EachExportsOnlyItsFactory)
{
    // Comparing whole sets catches a surplus export as well as a missing factory.
    for (const Library& library : kLibraries)
        EXPECT_EQ(exportedNames(staged(library.file)), std::set<std::string>{"r7q_factory"}) << library.file;
}

TEST(PhaserFlangerLibraries, ThreeEntriesWithOneRecordAndRefusalsAround)
{
    for (const Library& library : kLibraries)
    {
        IGenericEditorPluginInterface* addOn = loadAddOn(library.file);
        ASSERT_NE(addOn, nullptr) << library.file;
        // Preset to a value that is not success, so a call that forgets to write the status cannot
        // pass.
        int status = -1;
        EXPECT_EQ(addOn->GP_editorCount(&status), 3) << library.file;
        EXPECT_EQ(status, 0);
        // Entries count from 1, not from 0.
        for (int entry = 1; entry <= 3; ++entry)
        {
            status = -1;
            // The record is handed back through GP_releaseInformation at the end of each round, so
            // its fields may be read only before that.
            TGP_Information* info = addOn->GP_inforamtion(entry, &status);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(status, 0);
            // toRfc4122 gives the sixteen bytes in the order in which the id is written, so the
            // hex text can be compared directly with the table.
            EXPECT_EQ(info->classId.toRfc4122().toHex().toUpper(), QByteArray(library.classId))
                << library.file;
            ASSERT_NE(info->title, nullptr);
            EXPECT_EQ(info->title->toStdString(), library.title);
            EXPECT_EQ(info->menuPath, nullptr);
            EXPECT_EQ(addOn->GP_releaseInformation(info), 0);
        }
        // The nearest numbers on either side of the valid entries 1 to 3.
        for (int entry : {0, 4})
        {
            // Here the preset is 0, the success value, so the refusal has to write its own failure
            // code; it is reset before the second call for the same reason.
            status = 0;
            EXPECT_EQ(addOn->GP_inforamtion(entry, &status), nullptr) << library.file << " entry " << entry;
            EXPECT_EQ(status, kFailure);
            status = 0;
            EXPECT_EQ(addOn->GP_create(entry, &status), nullptr) << library.file << " entry " << entry;
            EXPECT_EQ(status, kFailure);
        }
        // Zero means that no reference is left, so neither the records nor the refused calls may
        // have kept one.
        EXPECT_EQ(addOn->Release(), 0u);
    }
}

TEST(PhaserFlangerLibraries, EntriesBindTheInsertionChorusAndADInsertionBlocksWithoutMeter)
{
    // Each entry number with the parameter block it has to bind.
    const struct
    {
        int entry;
        const char* table;
    } blocks[] = {{1, "FCkVoiceInsertionBlockParam16"},
                  {2, "00kMultiChorusParam16"},
                  {3, "FDkMultiInsertionBlockParam16"}};
    for (const Library& library : kLibraries)
    {
        IGenericEditorPluginInterface* addOn = loadAddOn(library.file);
        ASSERT_NE(addOn, nullptr);
        for (const auto& block : blocks)
        {
            // A new memory interface for each window keeps the bindings of one entry from showing
            // up in the check of the next.
            r7q_test_support::BlockMemAPIHolder api;
            // Every block of the instrument is known, so a binding to the wrong one would show.
            for (const auto& each : blocks)
                api->addBlock(QString::fromLatin1(each.table), static_cast<short>(100 + each.entry), 3);
            int status = -1;
            QWidget* window = addOn->GP_create(block.entry, &status);
            ASSERT_NE(window, nullptr) << library.file << " entry " << block.entry;
            EXPECT_EQ(status, 0);
            EXPECT_STREQ(window->metaObject()->className(), library.widgetClass);
            // The window would delete itself if it were closed. This test never closes it, so the
            // explicit delete below is the only one.
            EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
            EXPECT_EQ(window->parentWidget(), nullptr);
            EXPECT_EQ(window->size(), QSize(312, 166));
            IEditorExtensions* extensions = addOn->GP_extension(window, &status);
            ASSERT_NE(extensions, nullptr);
            EXPECT_EQ(status, 0);
            IGenericEditorPluginInterface* module = nullptr;
            EXPECT_EQ(extensions->EX_module(&module), 0);
            // The extension must lead back to the very add-on that created the window, not to a
            // second instance.
            EXPECT_EQ(module, addOn);
            // The window gets its memory interface here, so the bound addresses can be read only
            // after this call.
            EXPECT_EQ(extensions->EX_postInitialize(api.api), 0);

            const Bound bound = boundAddresses(window);
            std::set<QString> wanted;
            // All sixteen parameters of the block are expected, kParameter1 to kParameter16,
            // although these editors have only seven or eight parameters of their own. Comparing
            // sets also exposes an address from another block.
            for (int n = 1; n <= 16; ++n)
                wanted.insert(QStringLiteral("%1/kParameter%2").arg(QLatin1String(block.table)).arg(n));
            EXPECT_EQ(bound.parameters, wanted) << library.file << " entry " << block.entry;
            EXPECT_EQ(bound.meters.size(), 0);
            // The window's code lives in the add-on library, so each window goes before the add-on
            // is released.
            delete window;
        }
        addOn->Release();
    }
}

// The component host over a temporary install tree holding these staged libraries.
class PhaserFlangerAddOnsInTheHost : public effect_test_support::AddOnsInTheHost
{
protected:
    // The base class receives the file names taken from the table, so a library added there is
    // also staged for the host.
    PhaserFlangerAddOnsInTheHost() : AddOnsInTheHost(effect_test_support::filesOf(kLibraries)) {}
};

TEST_F(PhaserFlangerAddOnsInTheHost, TheHostOpensEveryEntryByClassIdAndSubIdAndTheFlangersChorusHidesMix)
{
    // One module for each library, not one for each of the nine entries.
    ASSERT_EQ(m_component->modules().size(), 3);
    CUserInterfaceServer* server = m_component->ui();
    ASSERT_NE(server, nullptr);
    for (const Library& library : kLibraries)
    {
        // Wrapping one side in a QByteArray compares the characters; two plain pointers would
        // compare addresses.
        const bool flanger = QByteArray(library.widgetClass) == "PvxFlangerEditor";
        auto check = [flanger](QWidget* window, int subId)
        {
            // A failed ASSERT leaves only this lambda, which is why the call below is wrapped to
            // stop the whole test on a fatal failure.
            ASSERT_EQ(window->size(), QSize(312, 166));
            if (!flanger)
                return;
            // The flanger on the chorus block (sub-id 2) shows the plate where MIX would be.
            const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage plate =
                QImage(QStringLiteral(":/img/flng_bak_mix.png")).convertToFormat(QImage::Format_RGB32);
            // Without this check, a plate that failed to load would leave the comparison below
            // with no pixels to judge.
            ASSERT_FALSE(plate.isNull());
            // One equality covers both directions: sub-id 2 must show the plate, and sub-ids 1 and
            // 3 must not.
            EXPECT_EQ(picture.copy(216, 80, plate.width(), plate.height()) == plate, subId == 2)
                << "sub-id " << subId;
        };
        ASSERT_NO_FATAL_FAILURE(
            expectHostOpens(server, library.file, library.classId, 3, library.widgetClass, check));
    }
}

TEST(PhaserFlangerImages, EachImageHasItsPanelsSizeAndFrames)
{
    // The knob strips are keyed: clear outside the knob.
    const effect_test_support::PanelImage images[] = {
        {":/img/comn_knb_1.png", 24, 24, 31, true},      {":/img/comn_knb_dis.png", 24, 24, 31, true},
        {":/img/comn_lsw_1.png", 43, 40, 6, false},      {":/img/comn_lsw_2.png", 43, 40, 3, false},
        {":/img/phas_ssw_st.png", 27, 13, 2, false},     {":/img/phas_ssw_mo.png", 35, 13, 3, false},
        {":/img/phas_bak_col_st.png", 34, 47, 1, false}, {":/img/phas_bak_col_mo.png", 34, 47, 1, false},
        {":/img/phas_bak_st.png", 312, 166, 1, false},   {":/img/phas_bak_mo.png", 312, 166, 1, false},
        {":/img/flng_bak_mix.png", 32, 47, 1, false},    {":/img/flng_bak.png", 312, 166, 1, false},
    };
    // The three full backgrounds are 312 by 166, the same size the windows report above; a
    // background of another size would no longer fit its panel.
    effect_test_support::expectImages(images);
}

} // namespace phaser_flanger_libraries_test
