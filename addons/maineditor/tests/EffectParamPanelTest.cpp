// The effect parameter panels on the product memory API offline: the coalescing of type changes, the choice
// between the sixteen knobs and an embedded effect editor, the editor's place and lifetime, the knobs named
// for the current type, the dial pop-up's short texts, and the rows of the chorus, reverb and master panels.

#include <QApplication>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <memory>

#include "EffectTestKit.h"
#include "WidgetBench.h"
#include "effects/EffectParamSystem.h"
#include "platform/appserver/AppServer.h"
#include "widgets/Express.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace EffectParamPanelTest
{

using EffectTestKit::FixtureEffectHost;

// The fixture add-ons are installed under these six ids. The system panel tests compare the ids
// the panels ask for with separately written byte lists, so changing a digit here makes the
// installed add-on and the expected bytes disagree.
const QUuid kFlanger(QStringLiteral("{0642D776-AA2E-4A3A-95D3-9F619A81186E}"));
const QUuid kPhaserMono(QStringLiteral("{0B6364F7-5001-444B-A9DD-8CC020E12A3B}"));
const QUuid kPhaserStereo(QStringLiteral("{D577377B-3003-49BB-B0EC-5C01694FBDA7}"));
const QUuid kComp376(QStringLiteral("{571AC43B-F1E4-483F-B516-3DBB619A467F}"));
const QUuid kReverbHall(QStringLiteral("{B0C4803F-A6D3-4503-B7ED-5EA18B21EA4A}"));
const QUuid kReverbRoom(QStringLiteral("{FE6DE772-986C-4181-AEC5-9773AA39EA08}"));

// The three type addresses carry the "00" prefix and no part or element, which is why the kit's
// write() can resolve them with 0 for both.
const QString kChorusType = QStringLiteral("00kMultiChorusParam16/kTypeIndex");
const QString kReverbType = QStringLiteral("00kMultiReverbParam16/kTypeIndex");
const QString kMasterType = QStringLiteral("00kMultiMasterEffectParam16/kTypeIndex");

// A chorus panel on the offline memory API, shown, with the type-change timer on the test's clock.
class ChorusPanel : public ::testing::Test
{
protected:
    // The add-ons go in before the panel is shown, and after the offline member has been built,
    // because the constructor of that member empties the host. The stereo phaser is left out, so
    // type 20 has no editor in this fixture.
    void SetUp() override
    {
        host().install(kFlanger, {2}, QSize(185, 100));
        host().install(kPhaserMono, {2}, QSize(378, 120));
        panel = std::make_unique<EffectParamChorus>(nullptr);
        panel->initialize(offline.api);
        panel->show();
        PagesTestSupport::settle();
    }
    // The panel must go before the offline member is destroyed, since that deletes the fixture
    // editors and releases the memory API the panel is bound to.
    void TearDown() override { panel.reset(); }
    static FixtureEffectHost& host() { return FixtureEffectHost::instance(); }
    // The chorus type as the model delivers it, and the coalescing pause run out.
    void setType(int type)
    {
        // The write only starts the pause; advancing the clock by the whole delay then lets the
        // panel act, so the editor or the knobs are in place when this returns.
        EffectTestKit::write(offline.api, kChorusType, type);
        seams.timers.advance(EffectParamSuperClass::kTypeChangeDelay);
    }

    // Members are built in this order and destroyed in reverse: the fake timers are in place
    // before the memory API and the panel exist, and go last.
    widget_bench::FakeSeams seams;
    EffectTestKit::Offline offline;
    std::unique_ptr<EffectParamChorus> panel;
};

// The writes fall at 0, 4 and 8 ms on the test's clock, and each one restarts the pause. Nothing
// may open at 17 ms, and the one editor opens at 18 ms.
TEST_F(ChorusPanel, ThreeTypeChangesFourMillisecondsApartOpenOneEditorTenMillisecondsAfterTheLast)
{
    // Drops whatever showing the panel has recorded, so that the count below concerns the three
    // writes alone.
    host().opens.clear();
    EffectTestKit::write(offline.api, kChorusType, 19);
    seams.timers.advance(4);
    EffectTestKit::write(offline.api, kChorusType, 20);
    seams.timers.advance(4);
    EffectTestKit::write(offline.api, kChorusType, 16);
    seams.timers.advance(9);
    // By now 17 ms have passed since the first write and 13 since the second, so a pause that was
    // not restarted would already have opened something.
    EXPECT_TRUE(host().opens.empty());
    EXPECT_TRUE(panel->typeChangePending());
    seams.timers.advance(1);
    ASSERT_EQ(1u, host().opens.size());
    // The flanger belongs to type 16, the last one written. The types passed over, 19 and 20, must
    // not be asked for at all.
    EXPECT_EQ(kFlanger, host().opens[0].classId);
    EXPECT_FALSE(panel->typeChangePending());
    ASSERT_NE(nullptr, panel->addOnEditorWidget());
    EXPECT_FALSE(panel->effectParamBackground->isVisible());
}

TEST_F(ChorusPanel, AnEditorIsCentredInTheAddOnFrameTruncatedTowardZero)
{
    setType(16);
    QWidget* editor = panel->addOnEditorWidget();
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(panel->effectAddOnBackground, editor->parentWidget());
    // The add-on frame is 375 x 180, so a 185 x 100 editor stands at (375 - 185) / 2 = 95 and (180
    // - 100) / 2 = 40.
    EXPECT_EQ(QPoint(95, 40), editor->pos());
    EXPECT_EQ(QSize(185, 100), editor->size());
    EXPECT_TRUE(editor->isVisible());

    // This editor is 3 pixels wider than the frame. Integer division gives -3 / 2 = -1, where
    // rounding down would give -2, so the case tells the two apart.
    setType(19);
    editor = panel->addOnEditorWidget();
    ASSERT_NE(nullptr, editor);
    // (375 - 378) / 2 and (180 - 120) / 2.
    EXPECT_EQ(QPoint(-1, 30), editor->pos());
}

TEST_F(ChorusPanel, TheSameClassIdAndSubIdKeepTheEditorAndAnotherAddOnReplacesIt)
{
    setType(16);
    // The guarded pointer becomes null when the widget is deleted. It therefore tells a kept
    // editor from one deleted and made again at the same address.
    QPointer<QWidget> first = panel->addOnEditorWidget();
    ASSERT_TRUE(first);
    // Called directly with the type unchanged: class id and sub-id match those of the open editor,
    // so the panel must keep it.
    panel->typeChange();
    EXPECT_EQ(first.data(), panel->addOnEditorWidget());
    EXPECT_TRUE(first);
    // The binding is renewed each time (no part, no block).
    int bindings = 0;
    for (QObject* root : offline.api->plainBindings)
        bindings += root == first.data();
    // One binding comes from the type change that opened the editor, the other from the direct
    // call. Keeping the editor does not mean skipping its binding.
    EXPECT_EQ(2, bindings);

    setType(19);
    EXPECT_FALSE(first);
    ASSERT_NE(nullptr, panel->addOnEditorWidget());
    EXPECT_EQ(QSize(378, 120), panel->addOnEditorWidget()->size());

    // No editor belongs to type 0, so the old one is dropped and the knobs come back.
    setType(0);
    EXPECT_EQ(nullptr, panel->addOnEditorWidget());
    EXPECT_TRUE(panel->effectParamBackground->isVisible());
}

TEST_F(ChorusPanel, HidingDeletesTheEditorAndShowingOpensANewOne)
{
    setType(16);
    QPointer<QWidget> first = panel->addOnEditorWidget();
    ASSERT_TRUE(first);
    // The editor is asked to take the focus first, so that hiding the panel also covers deleting a
    // widget that may hold it.
    first->setFocus();
    panel->hide();
    EXPECT_FALSE(first);
    EXPECT_EQ(nullptr, panel->addOnEditorWidget());
    // A type change while hidden starts nothing.
    host().opens.clear();
    EffectTestKit::write(offline.api, kChorusType, 19);
    EXPECT_FALSE(panel->typeChangePending());
    // Twice the pause, so a timer started in spite of the hidden panel would have fired by now.
    seams.timers.advance(20);
    EXPECT_TRUE(host().opens.empty());

    // Showing reads the current type itself: the mono phaser written while the panel was hidden
    // opens at once, without the clock moving.
    panel->show();
    ASSERT_EQ(1u, host().opens.size());
    EXPECT_EQ(kPhaserMono, host().opens[0].classId);
    EXPECT_NE(nullptr, panel->addOnEditorWidget());
}

// The panel must notice that its editor is gone although class id and sub-id still match;
// comparing those two alone would leave the frame empty.
TEST_F(ChorusPanel, AnEditorDestroyedElsewhereIsAskedForAgain)
{
    setType(16);
    delete panel->addOnEditorWidget();
    EXPECT_EQ(nullptr, panel->addOnEditorWidget());
    panel->typeChange();
    ASSERT_NE(nullptr, panel->addOnEditorWidget());
    EXPECT_EQ(QPoint(95, 40), panel->addOnEditorWidget()->pos());
}

TEST_F(ChorusPanel, AParameterTheTypeLacksHasAnEmptyTitleAndHidesItsDialAndField)
{
    // Type 0 brings the knobs into view, and only then does the visibility of single dials and
    // fields mean anything.
    setType(0);
    CPopupDial* third = panel->dials[2];
    CPopupDial* fifth = panel->dials[4];
    // The key is the pair of numbers the dial itself holds, so the memory API answers for the very
    // parameter that dial shows.
    offline.api->lacking.insert({third->element, third->param});
    offline.api->chosen.insert({fifth->element, fifth->param}, QStringLiteral("Feedback"));
    // The names are asked for again on a type change, so the new answers take effect only through
    // this call.
    panel->typeChange();
    EXPECT_EQ(QString(), panel->titles[2]->text());
    EXPECT_FALSE(panel->dials[2]->isVisible());
    EXPECT_FALSE(panel->texts[2]->isVisible());
    EXPECT_EQ(QStringLiteral("Feedback"), panel->titles[4]->text());
    EXPECT_TRUE(panel->dials[4]->isVisible());
    EXPECT_TRUE(panel->texts[4]->isVisible());

    // Back in use: shown and named again.
    offline.api->lacking.clear();
    // The memory API looks at lacking before chosen, so the name given here would have no effect
    // without the clearing above.
    offline.api->chosen.insert({third->element, third->param}, QStringLiteral("Depth"));
    panel->typeChange();
    EXPECT_EQ(QStringLiteral("Depth"), panel->titles[2]->text());
    EXPECT_TRUE(panel->dials[2]->isVisible());
    EXPECT_TRUE(panel->texts[2]->isVisible());
}

// The mouse goes to the category field, while the list that opens belongs to the type pop-up
// beside it.
TEST_F(ChorusPanel, APressOnTheCategoryOpensTheTypeList)
{
    ASSERT_FALSE(panel->effectType->isOpen());
    widget_bench::press(panel->effectCategory, QPoint(5, 5));
    widget_bench::release(panel->effectCategory, QPoint(5, 5));
    EXPECT_TRUE(panel->effectType->isOpen());
    // A second press while it is open does nothing more.
    widget_bench::press(panel->effectCategory, QPoint(5, 5));
    EXPECT_TRUE(panel->effectType->isOpen());
}

TEST_F(ChorusPanel, WhileReTargetingATypeChangeActsAtOnce)
{
    // The derived panel only opens up the inherited flag, so that the test can put the panel into
    // the state it has while being re-targeted.
    struct Retarget : EffectParamChorus
    {
        using EffectParamChorus::EffectParamChorus;
        void setAssigning(bool on) { assigning = on; }
    };
    auto retarget = std::make_unique<Retarget>(nullptr);
    retarget->initialize(offline.api);
    retarget->show();
    host().opens.clear();
    retarget->setAssigning(true);
    EffectTestKit::write(offline.api, kChorusType, 16);
    // The clock is not advanced here, so the editor found below can come only from the write
    // itself. The fixture's own panel sees the same write but stays in its pause.
    EXPECT_FALSE(retarget->typeChangePending());
    EXPECT_NE(nullptr, retarget->addOnEditorWidget());
}

// Without client services there is nobody to ask for an editor, so a type that has an add-on row
// must still end with the knobs.
TEST(EffectParamPanel, AMemoryApiWithoutClientServicesGivesTheKnobs)
{
    widget_bench::FakeSeams seams;
    CAppServer* server = CAppServer::Instance();
    auto* api = new EffectTestKit::NamesMemAPI; // never associated with a component
    ASSERT_EQ(nullptr, api->MAPI_cs());
    {
        // The inner block ends the panel's life before the memory API it is bound to is released.
        EffectParamChorus panel(nullptr);
        panel.initialize(api);
        panel.show();
        EffectTestKit::write(api, kChorusType, 16);
        seams.timers.advance(EffectParamSuperClass::kTypeChangeDelay);
        EXPECT_EQ(nullptr, panel.addOnEditorWidget());
        EXPECT_TRUE(panel.effectParamBackground->isVisible());
    }
    api->Release();
    // Events still queued by the released memory API are run while the application server is held.
    PagesTestSupport::settle();
    if (server)
        server->release();
}

TEST(EffectParamPanel, TheDialPopupDropsTheUnitAndKeepsTheNumber)
{
    EffectParamChorus panel(nullptr);
    const struct
    {
        // The unit after a number is cut, but a "k" that scales the number stays: "2.5kHz" becomes
        // "2.5k". Texts that do not begin with a number, such as "Off" and "L63", pass unchanged.
        const char* text;
        const char* shown;
    } cases[] = {{"2.5kHz", "2.5k"}, {"-12dB", "-12"}, {"200ms", "200"}, {"120deg", "120"},
                 {"Off", "Off"},     {"+6dB", "+6"},   {"L63", "L63"}};
    for (CPopupDial* dial : panel.dials)
    {
        for (const auto& c : cases)
        {
            dial->setPopupLabelText(QString::fromLatin1(c.text));
            EXPECT_EQ(QString::fromLatin1(c.shown), dial->labelText()) << c.text;
        }
    }
}

TEST(EffectParamPanel, ARepeatedKeyKeepsTheFirstRow)
{
    // Opens up the inherited method, so that the base class can be tested with no rows of its own.
    struct Rows : EffectParamSuperClass
    {
        using EffectParamSuperClass::appendAddOn;
    };
    Rows rows;
    // The base class has no row for key 16, so this one is stored and found again with sub-id 7.
    rows.appendAddOn(16, kPhaserStereo, 7);
    QUuid id;
    int sub = 0;
    ASSERT_TRUE(rows.addOnFor(16, &id, &sub));
    EXPECT_EQ(kPhaserStereo, id);
    EXPECT_EQ(7, sub);

    EffectParamChorus chorus(nullptr);
    // The chorus panel brings its own row for key 16, the flanger with sub-id 2. The appended row
    // must neither replace it nor change its sub-id.
    chorus.appendAddOn(16, kPhaserStereo, 3);
    ASSERT_TRUE(chorus.addOnFor(16, &id, &sub));
    EXPECT_EQ(kFlanger, id);
    EXPECT_EQ(2, sub);
}

TEST(EffectParamPanel, TheBeforeTypeChangeSlotExists)
{
    EffectParamChorus panel(nullptr);
    // The lookup goes by signature text and gives -1 for a missing slot, so renaming the slot
    // shows up here and not at compile time.
    EXPECT_GE(panel.metaObject()->indexOfSlot("typeChangeStart()"), 0);
}

TEST(EffectParamPanel, WithoutMemoryApiOrHiddenATypeChangeDoesNothing)
{
    EffectParamChorus panel(nullptr);
    panel.typeChange();
    // The panel itself is not shown, so isVisible() would be false whatever the state;
    // isVisibleTo() asks whether the knobs would appear along with it.
    EXPECT_TRUE(panel.effectParamBackground->isVisibleTo(&panel));
    EXPECT_EQ(nullptr, panel.addOnEditorWidget());
}

// --- the rows of the system panels ------------------------------------------------------------------------

// The bytes of a class id in text order.
QByteArray bytes(std::initializer_list<int> values)
{
    // The values come in as int and are cast one by one, because a byte such as 0xD7 does not fit
    // a signed char in a braced list.
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// Here the tests make their own panels as local objects. These are gone before the offline member
// releases its memory API.
class SystemPanels : public ::testing::Test
{
protected:
    static FixtureEffectHost& host() { return FixtureEffectHost::instance(); }
    void showAndSet(EffectParamSuperClass* panel, const QString& typeAddress, int type)
    {
        panel->initialize(offline.api);
        panel->show();
        // Cleared after the panel is shown and before the write, so the openings recorded belong
        // to the type given.
        host().opens.clear();
        EffectTestKit::write(offline.api, typeAddress, type);
        seams.timers.advance(EffectParamSuperClass::kTypeChangeDelay);
        // The direct call makes the panel evaluate the type even if the value was already stored
        // and the write brought no change.
        panel->typeChange();
    }
    widget_bench::FakeSeams seams;
    EffectTestKit::Offline offline;
};

TEST_F(SystemPanels, ChorusTypesOpenTheFlangerAndPhasersChorusEditors)
{
    // Three sub-ids are on offer, so the 2 checked below is the panel's own choice and not simply
    // the only entry there is.
    host().install(kFlanger, {1, 2, 3}, QSize(185, 100));
    host().install(kPhaserMono, {1, 2, 3}, QSize(185, 100));
    host().install(kPhaserStereo, {1, 2, 3}, QSize(185, 100));
    const struct
    {
        int type;
        QByteArray id;
    } rows[] = {
        {16, bytes({0x06, 0x42, 0xD7, 0x76, 0xAA, 0x2E, 0x4A, 0x3A, 0x95, 0xD3, 0x9F, 0x61, 0x9A, 0x81, 0x18,
                    0x6E})},
        {19, bytes({0x0B, 0x63, 0x64, 0xF7, 0x50, 0x01, 0x44, 0x4B, 0xA9, 0xDD, 0x8C, 0xC0, 0x20, 0xE1, 0x2A,
                    0x3B})},
        {20, bytes({0xD5, 0x77, 0x37, 0x7B, 0x30, 0x03, 0x49, 0xBB, 0xB0, 0xEC, 0x5C, 0x01, 0x69, 0x4F, 0xBD,
                    0xA7})},
    };
    EffectParamChorus panel(nullptr);
    for (const auto& row : rows)
    {
        showAndSet(&panel, kChorusType, row.type);
        ASSERT_FALSE(host().opens.empty()) << row.type;
        // toRfc4122() gives the bytes in the order of the text form, so the rows spell the ids
        // independently of the constants above.
        EXPECT_EQ(row.id, host().opens.back().classId.toRfc4122()) << row.type;
        EXPECT_EQ(2, host().opens.back().subId) << row.type;
        ASSERT_NE(nullptr, panel.addOnEditorWidget()) << row.type;
    }
}

TEST_F(SystemPanels, ReverbTypesOneAndFourAndMasterTypeTwoOpenTheirEditors)
{
    host().install(kReverbHall, {1}, QSize(185, 100));
    host().install(kReverbRoom, {1}, QSize(185, 100));
    // The compressor has three entries and the master panel must take the third, while both
    // reverbs are asked for entry 1.
    host().install(kComp376, {1, 2, 3}, QSize(185, 100));
    EffectParamReverb reverb(nullptr);
    showAndSet(&reverb, kReverbType, 1);
    ASSERT_FALSE(host().opens.empty());
    EXPECT_EQ(bytes({0xB0, 0xC4, 0x80, 0x3F, 0xA6, 0xD3, 0x45, 0x03, 0xB7, 0xED, 0x5E, 0xA1, 0x8B, 0x21, 0xEA,
                     0x4A}),
              host().opens.back().classId.toRfc4122());
    EXPECT_EQ(1, host().opens.back().subId);
    EXPECT_NE(nullptr, reverb.addOnEditorWidget());
    // The same panel goes from type 1 to type 4, so this also covers replacing one reverb editor
    // by another.
    showAndSet(&reverb, kReverbType, 4);
    ASSERT_FALSE(host().opens.empty());
    EXPECT_EQ(bytes({0xFE, 0x6D, 0xE7, 0x72, 0x98, 0x6C, 0x41, 0x81, 0xAE, 0xC5, 0x97, 0x73, 0xAA, 0x39, 0xEA,
                     0x08}),
              host().opens.back().classId.toRfc4122());
    EXPECT_EQ(1, host().opens.back().subId);

    EffectParamMaster master(nullptr);
    showAndSet(&master, kMasterType, 2);
    ASSERT_FALSE(host().opens.empty());
    EXPECT_EQ(bytes({0x57, 0x1A, 0xC4, 0x3B, 0xF1, 0xE4, 0x48, 0x3F, 0xB5, 0x16, 0x3D, 0xBB, 0x61, 0x9A, 0x46,
                     0x7F}),
              host().opens.back().classId.toRfc4122());
    EXPECT_EQ(3, host().opens.back().subId);
    EXPECT_NE(nullptr, master.addOnEditorWidget());
}

TEST_F(SystemPanels, OtherTypesAndMissingAddOnsGiveTheSixteenKnobs)
{
    // Only the flanger is installed, and with its part insertion editor alone.
    host().install(kFlanger, {1}, QSize(185, 100));
    // Chorus type 16 asks for sub-id 2 and finds only 1, and the add-ons of chorus 19, reverb 1
    // and master 2 are not installed. The remaining types have no editor to ask for.
    const struct
    {
        // A factory, because the cases need different classes and a widget cannot be copied into
        // the table.
        std::function<EffectParamSuperClass*()> make;
        QString typeAddress;
        int type;
        QString element;
    } cases[] = {
        {[] { return new EffectParamChorus(nullptr); }, kChorusType, 16,
         QStringLiteral("00kMultiChorusParam16")},
        {[] { return new EffectParamChorus(nullptr); }, kChorusType, 19,
         QStringLiteral("00kMultiChorusParam16")},
        {[] { return new EffectParamChorus(nullptr); }, kChorusType, 1,
         QStringLiteral("00kMultiChorusParam16")},
        {[] { return new EffectParamReverb(nullptr); }, kReverbType, 1,
         QStringLiteral("00kMultiReverbParam16")},
        {[] { return new EffectParamReverb(nullptr); }, kReverbType, 2,
         QStringLiteral("00kMultiReverbParam16")},
        {[] { return new EffectParamMaster(nullptr); }, kMasterType, 2,
         QStringLiteral("00kMultiMasterEffectParam16")},
        {[] { return new EffectParamMaster(nullptr); }, kMasterType, 1,
         QStringLiteral("00kMultiMasterEffectParam16")},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<EffectParamSuperClass> panel(c.make());
        showAndSet(panel.get(), c.typeAddress, c.type);
        EXPECT_EQ(nullptr, panel->addOnEditorWidget()) << c.element.toStdString() << " " << c.type;
        EXPECT_TRUE(panel->effectParamBackground->isVisible());
        for (int i = 0; i < 16; ++i)
        {
            // Dials count from 0 and parameters from 1, so dial 15 must carry kParameter16.
            const QString address = c.element + QStringLiteral("/kParameter%1").arg(i + 1);
            EXPECT_EQ(address, panel->dials[i]->namedAddress());
            EXPECT_EQ(address, panel->texts[i]->namedAddress());
        }
        EXPECT_EQ(c.element + QStringLiteral("/kTypeIndex"), panel->effectType->namedAddress());
        EXPECT_EQ(c.element + QStringLiteral("/kTemplateNumber"), panel->effectPreset->namedAddress());
        EXPECT_EQ(c.element + QStringLiteral("/kCategoryIndex"), panel->effectCategory->namedAddress());
    }
}

TEST(SystemPanelsForm, UndoListsCoverWhatACategoryTypeOrPresetChangeRewrites)
{
    EffectParamReverb panel(nullptr);
    QStringList parameters;
    for (int i = 1; i <= 16; ++i)
        parameters << QStringLiteral("00kMultiReverbParam16/kParameter%1").arg(i);
    const QString list = parameters.join(QLatin1Char(';'));
    // Each list holds what the change overwrites further down: a category rewrites type, preset
    // and parameters, a type rewrites preset and parameters, and a preset rewrites the sixteen
    // parameters alone.
    EXPECT_EQ(QStringLiteral("00kMultiReverbParam16/kTypeIndex;00kMultiReverbParam16/kTemplateNumber;") +
                  list,
              panel.effectCategory->undoNamedAddressList());
    EXPECT_EQ(QStringLiteral("00kMultiReverbParam16/kTemplateNumber;") + list,
              panel.effectType->undoNamedAddressList());
    EXPECT_EQ(list, panel.effectPreset->undoNamedAddressList());
}

} // namespace EffectParamPanelTest
