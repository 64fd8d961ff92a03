// The audio-input effect panels on the product memory API offline: the A/D insertion panel's selectors, the
// block panel's binding to block A or B, its title, and the modelled editors its types open.

#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "EffectTestKit.h"
#include "PageHarness.h"
#include "effects/ADzNetEffect.h"
#include "effects/EffectADInsertion.h"
#include "effects/EffectConnection.h"
#include "effects/EffectParamSystem.h"
#include "platform/appserver/AppServer.h"
#include "widgets/Express.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace AudioInputEffectTest
{

using EffectTestKit::FixtureEffectHost;

// Takes ints so that byte values above 0x7F can stand in a braced list; brace-initialising char
// from them would be a narrowing error where char is signed. Each value must fit in one byte,
// because the cast keeps no more.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// The two addresses differ only in their leading digits, 0000 for block A and 0001 for block B.
// Writing through them changes a block's type behind the widgets, so the tests see how a panel
// follows the memory.
const QString kTypeA = QStringLiteral("0000kMultiInsertionBlockParam16/kTypeIndex");
const QString kTypeB = QStringLiteral("0001kMultiInsertionBlockParam16/kTypeIndex");

TEST(ADInsertionPanel, HidingItHidesBothSelectorsWhereverTheyLiveAndShowingRaisesThem)
{
    QWidget page;
    // The panel belongs to the page on the stack, so it needs no delete of its own.
    auto* panel = new EffectADInsertion(&page);
    // The page lifts the selectors onto itself.
    for (COnOffButton* selector : {panel->selectInsertionEffectA, panel->selectInsertionEffectB})
        selector->setParent(&page);
    // Created after the selectors moved to the page, so it starts above them in the child order.
    // Only an explicit raise can bring them past it.
    auto* later = new QWidget(&page);
    page.show();
    // The selectors are no longer children of the panel, so Qt does not hide them along with it.
    // The panel's own setVisible has to pass the change on to both.
    panel->setVisible(false);
    EXPECT_TRUE(panel->selectInsertionEffectA->isHidden());
    EXPECT_TRUE(panel->selectInsertionEffectB->isHidden());
    EXPECT_TRUE(panel->isHidden());
    panel->setVisible(true);
    EXPECT_FALSE(panel->selectInsertionEffectA->isHidden());
    EXPECT_FALSE(panel->selectInsertionEffectB->isHidden());
    // Qt keeps child widgets in stacking order, the last one on top, so an index in this list
    // tells which widget covers which. A has to pass the later widget, and B has to end up last.
    const QObjectList& stack = page.children();
    EXPECT_GT(stack.indexOf(panel->selectInsertionEffectA), stack.indexOf(later));
    EXPECT_EQ(stack.last(), panel->selectInsertionEffectB) << "B raised last, on top";
}

TEST(ADInsertionPanel, APanelDestroyedWithItsListsOpenGoesCleanly)
{
    // Neither object has a parent, and both are held by pointer, so the test itself picks the
    // moment of destruction.
    auto panel = std::make_unique<EffectADInsertion>();
    auto output = std::make_unique<EffectOutput>();
    panel->show();
    output->show();
    for (CVPopup* popup :
         {panel->insertionEffectBType, panel->insertionEffectConnectType, output->outputSelect})
    {
        // The slot is called by name through the meta-object, which returns false when no such
        // method can be invoked. The assertion therefore stops the test before it could destroy
        // panels whose lists never opened.
        ASSERT_TRUE(QMetaObject::invokeMethod(popup, "openConfirm"));
        EXPECT_TRUE(popup->isOpen()) << popup->objectName().toStdString();
    }
    // The lists are still open here. Nothing is checked afterwards: the test passes if both
    // destructors run without a crash.
    panel.reset();
    output.reset();
}

TEST(ADInsertionPanel, FocusMovingIntoABlockClicksItsSelector)
{
    EffectADInsertion panel;
    QSignalSpy pressedA(panel.selectInsertionEffectA, SIGNAL(pressed()));
    QSignalSpy pressedB(panel.selectInsertionEffectB, SIGNAL(pressed()));
    // Emitting the signal directly takes the place of a real focus change, which would need an
    // active window. B goes first so that the zero count for A shows the blocks are not wired
    // crosswise.
    emit panel.insertionEffectB->hadFocus(true);
    EXPECT_EQ(pressedB.count(), 1);
    EXPECT_EQ(pressedA.count(), 0);
    emit panel.insertionEffectA->hadFocus(true);
    EXPECT_EQ(pressedA.count(), 1);
}

TEST(ADInsertionPanel, TheFormBindsBothBlocksAndTheConnection)
{
    EffectADInsertion panel;
    EXPECT_EQ(panel.objectName(), QStringLiteral("EffectADInsertion"));
    EXPECT_EQ(panel.size(), QSize(139, 195));
    EXPECT_EQ(panel.insertionEffectA->geometry(), QRect(0, 2, 139, 84));
    EXPECT_EQ(panel.insertionEffectB->geometry(), QRect(0, 109, 139, 86));
    EXPECT_EQ(panel.insertionEffectConnectType->geometry(), QRect(45, 88, 94, 17));
    // The type, preset and category popups take their block from the address prefix, while the
    // connection popup uses a common address that belongs to neither block.
    EXPECT_EQ(panel.insertionEffectAType->namedAddress(), kTypeA);
    EXPECT_EQ(panel.insertionEffectBType->namedAddress(), kTypeB);
    EXPECT_EQ(panel.insertionEffectBPreset->namedAddress(),
              QStringLiteral("0001kMultiInsertionBlockParam16/kTemplateNumber"));
    EXPECT_EQ(panel.insertionEffectACategory->namedAddress(),
              QStringLiteral("0000kMultiInsertionBlockParam16/kCategoryIndex"));
    EXPECT_EQ(panel.insertionEffectConnectType->namedAddress(),
              QStringLiteral("00kMultiCommonParam8/kAnalogInsertionConnectType"));
    const QStringList undo = panel.insertionEffectBCategory->undoNamedAddressList().split(QLatin1Char(';'));
    // Choosing a category can replace everything below it, so its undo list has 18 entries: the
    // type index, the template number and 16 more that end with kParameter16. The type's list is
    // one shorter with 17, and the preset's one shorter again with 16.
    ASSERT_EQ(undo.size(), 18);
    EXPECT_EQ(undo.first(), QStringLiteral("0001kMultiInsertionBlockParam16/kTypeIndex"));
    EXPECT_EQ(undo[1], QStringLiteral("0001kMultiInsertionBlockParam16/kTemplateNumber"));
    EXPECT_EQ(undo.last(), QStringLiteral("0001kMultiInsertionBlockParam16/kParameter16"));
    EXPECT_EQ(panel.insertionEffectAType->undoNamedAddressList().split(QLatin1Char(';')).size(), 17);
    EXPECT_EQ(panel.insertionEffectAPreset->undoNamedAddressList().split(QLatin1Char(';')).size(), 16);
}

// The offline memory API, with every block binding recorded.
class BlockSpyMemAPI : public EffectTestKit::NamesMemAPI
{
public:
    int MAPI_assignServerBlock(QObject* root, int block) override
    {
        // The call is recorded before it is passed on, so the list shows what was asked for,
        // whatever the base class returns.
        blockBindings.push_back({root, block});
        return NamesMemAPI::MAPI_assignServerBlock(root, block);
    }
    // Pairs of bound object and block number in call order. The pointers are not owned and may
    // outlive their objects, so compare them but do not dereference them.
    std::vector<std::pair<QObject*, int>> blockBindings;
};

// The panel starts without its memory API. A test calls initialize() itself, after it has written
// the types that the panel should find.
class BlockPanel : public EffectTestKit::EffectPanelTest<BlockSpyMemAPI, EffectParamADInsertion>
{
protected:
    // The memory API comes first because a block set without it binds nothing. The block is -1
    // until then, so setBlock(0) counts as a change and makes the one binding that the tests
    // expect from this helper.
    void initialize()
    {
        panel->initialize(api);
        panel->setBlock(0);
        panel->show();
        PagesTestSupport::settle();
    }
    // Converted to an image because QPixmap has no comparison of its contents, while QImage
    // compares pixel by pixel.
    QImage title() const { return panel->effectTitleLabel->backgroundPixmap().toImage(); }
};

TEST_F(BlockPanel, BeforeItsMemoryApiABlockChangesOnlyTheBlockAndTheTitle)
{
    const QImage a = QPixmap(QStringLiteral(":/img/editor/frul_bar_efc_ins_a.png")).toImage();
    const QImage b = QPixmap(QStringLiteral(":/img/editor/frul_bar_efc_ins_b.png")).toImage();
    // -1 means that no block has been set yet, which is what makes a first setBlock(0) a real
    // change.
    EXPECT_EQ(panel->currentBlock(), -1);
    panel->setBlock(1);
    EXPECT_EQ(panel->currentBlock(), 1);
    EXPECT_EQ(title(), b);
    panel->setBlock(0);
    EXPECT_EQ(title(), a);
    // The number is kept as given, with no range check, but only 0 and 1 have a title picture. The
    // title from the preceding setBlock(0) therefore remains.
    panel->setBlock(7);
    EXPECT_EQ(panel->currentBlock(), 7);
    EXPECT_EQ(title(), a) << "a block other than A or B keeps the title";
    EXPECT_TRUE(api->blockBindings.empty());
}

TEST_F(BlockPanel, ABlockChangeBindsThePanelToThatBlocksParametersOnceOnly)
{
    // Different types in the two blocks let the popup's value reveal which block the panel is
    // bound to: 0 for A, 17 for B.
    EffectTestKit::write(api, kTypeA, 0);
    EffectTestKit::write(api, kTypeB, 17);
    initialize();
    // initialize() and setBlock(0) together make exactly one binding, with the panel itself as the
    // root object.
    ASSERT_EQ(api->blockBindings.size(), 1u);
    EXPECT_EQ(api->blockBindings[0], std::make_pair(static_cast<QObject*>(panel.get()), 0));
    EXPECT_EQ(panel->effectType->value(), 0);
    panel->setBlock(1);
    PagesTestSupport::settle();
    ASSERT_EQ(api->blockBindings.size(), 2u);
    EXPECT_EQ(api->blockBindings[1].second, 1);
    EXPECT_EQ(panel->effectType->value(), 17);
    // Setting the current block again must return early, so the count stays at 2.
    panel->setBlock(1);
    EXPECT_EQ(api->blockBindings.size(), 2u) << "the same block again binds nothing";
}

TEST_F(BlockPanel, EachModelledTypeOpensItsAddOnsAudioInputEntry)
{
    // Each row pairs a type index with the class id and sub id of the editor that the panel must
    // ask the host for. A type added to the panel's own mapping needs a row here to be covered.
    const struct
    {
        int type;
        QByteArray id;
        int subId;
    } rows[] = {
        {17,
         bytes({0x06, 0x42, 0xD7, 0x76, 0xAA, 0x2E, 0x4A, 0x3A, 0x95, 0xD3, 0x9F, 0x61, 0x9A, 0x81, 0x18,
                0x6E}),
         3},
        {21,
         bytes({0x0B, 0x63, 0x64, 0xF7, 0x50, 0x01, 0x44, 0x4B, 0xA9, 0xDD, 0x8C, 0xC0, 0x20, 0xE1, 0x2A,
                0x3B}),
         3},
        {22,
         bytes({0xD5, 0x77, 0x37, 0x7B, 0x30, 0x03, 0x49, 0xBB, 0xB0, 0xEC, 0x5C, 0x01, 0x69, 0x4F, 0xBD,
                0xA7}),
         3},
        {32,
         bytes({0x57, 0x1A, 0xC4, 0x3B, 0xF1, 0xE4, 0x48, 0x3F, 0xB5, 0x16, 0x3D, 0xBB, 0x61, 0x9A, 0x46,
                0x7F}),
         2},
        {35,
         bytes({0x92, 0xCF, 0xD0, 0xB7, 0x15, 0x5C, 0x45, 0x24, 0x8E, 0xBC, 0x03, 0x84, 0xBC, 0xA4, 0x41,
                0xA8}),
         2},
        {36,
         bytes({0x6F, 0xF6, 0x72, 0xDD, 0x60, 0xB1, 0x4C, 0x8C, 0x90, 0xDB, 0xBB, 0x79, 0xC1, 0xA3, 0x37,
                0x38}),
         2},
        {37,
         bytes({0x6F, 0x3D, 0x7A, 0x35, 0x13, 0x4B, 0x40, 0x86, 0x93, 0xBA, 0x5F, 0xB9, 0xE9, 0xC0, 0xB6,
                0x58}),
         2},
        {48,
         bytes({0x6C, 0xF6, 0x42, 0x6E, 0x4B, 0x07, 0x45, 0x3C, 0xAF, 0x0D, 0xF3, 0x64, 0x44, 0x04, 0x9E,
                0x2F}),
         2},
    };
    // All editors are installed before the panel is initialised, so a type that opens nothing
    // points to the panel's mapping and not to a missing entry in the host.
    for (const auto& row : rows)
        host().install(QUuid::fromRfc4122(row.id), {row.subId}, QSize(185, 100));
    initialize();
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.type);
        // Cleared for each row, so that an open left over from the previous type cannot satisfy
        // the checks. Only the last open is compared, so several opens for one type would still
        // pass.
        host().opens.clear();
        EffectTestKit::write(api, kTypeA, row.type);
        panel->typeChange();
        ASSERT_FALSE(host().opens.empty());
        EXPECT_EQ(host().opens.back().classId.toRfc4122(), row.id);
        EXPECT_EQ(host().opens.back().subId, row.subId);
        EXPECT_TRUE(panel->addOnEditorWidget());
    }
    // A type without a row: the sixteen knobs.
    host().opens.clear();
    // The loop ends with the editor of type 48 in place, so this also shows that moving to a type
    // without an editor removes the old one.
    EffectTestKit::write(api, kTypeA, 1);
    panel->typeChange();
    EXPECT_TRUE(host().opens.empty());
    EXPECT_FALSE(panel->addOnEditorWidget());
}

TEST_F(BlockPanel, ATypeBeyondTheRangeIsClampedAndLeavesTheKnobs)
{
    // Only the editor of type 17 is installed, so an editor can appear in this test for that type
    // alone.
    host().install(QUuid(QStringLiteral("{0642D776-AA2E-4A3A-95D3-9F619A81186E}")), {3}, QSize(185, 100));
    initialize();
    // The upper limit is read from the popup, so the test does not depend on the exact number of
    // types. It only has to lie above 48, the highest type in the table of the previous test.
    const int maximum = panel->effectType->maximum();
    ASSERT_GT(maximum, 48);
    // Turns the named address into the element, parameter and channel numbers that the raw read
    // below needs.
    const PageKit::Resolved at = PageKit::resolve(api, kTypeA, 0, 0);
    for (int type : {maximum + 1, maximum + 100, -5})
    {
        SCOPED_TRACE(type);
        EffectTestKit::write(api, kTypeA, type);
        // The value is read back from the memory API, not from the popup, so it shows that the
        // out-of-range number was never stored. With a maximum of 60, for example, both 61 and 160
        // have to come back within the range.
        const int held = api->read(at.element, at.param, at.channel);
        EXPECT_GE(held, panel->effectType->minimum());
        EXPECT_LE(held, maximum);
        panel->typeChange();
        // Written as an equivalence so that it holds wherever the clamp lands: an editor is
        // present exactly when the stored type is 17.
        EXPECT_EQ(panel->addOnEditorWidget() != nullptr, held == 17);
    }
}

TEST_F(BlockPanel, TheEmbeddedEditorIsBoundToTheSelectedBlockAndFollowsABlockChangeWhenShownAgain)
{
    const QUuid flanger(QStringLiteral("{0642D776-AA2E-4A3A-95D3-9F619A81186E}"));
    host().install(flanger, {3}, QSize(185, 100));
    EffectTestKit::write(api, kTypeA, 0);
    EffectTestKit::write(api, kTypeB, 17);
    initialize();
    panel->typeChange();
    EXPECT_FALSE(panel->addOnEditorWidget());

    // The page hides the parameter stack while it switches blocks.
    panel->hide();
    panel->setBlock(1);
    // Cleared after setBlock, so that the search below sees only the bindings made while the panel
    // is shown again and its type is applied.
    api->blockBindings.clear();
    panel->show();
    PagesTestSupport::settle();
    panel->typeChange();
    QWidget* editor = panel->addOnEditorWidget();
    ASSERT_TRUE(editor);
    // The panel may bind other objects as well, and in any order, so the whole list is searched
    // for the editor paired with block 1.
    bool editorBound = false;
    for (const auto& [root, block] : api->blockBindings)
        editorBound = editorBound || (root == editor && block == 1);
    EXPECT_TRUE(editorBound) << "the editor serves block B";

    // The same steps in the other direction: going back to block A must drop the editor that B had
    // opened.
    panel->hide();
    panel->setBlock(0);
    panel->show();
    PagesTestSupport::settle();
    panel->typeChange();
    EXPECT_FALSE(panel->addOnEditorWidget()) << "block A runs a type without an editor";
}

// --- the page
// ------------------------------------------------------------------------------------------------

const QString kInsertionSwitch = QStringLiteral("00kMultiAudioInputPartParam8/kInsertionSwitch");
const QString kOutputSelect = QStringLiteral("FEkMultiAudioInputPartParam8/kOutputSelect");
// The tests write 5 for multi mode and 0 for voice mode.
const QString kMode = QStringLiteral("00kEditorState/kMode");

// The constructor builds the page but does not initialise it, so a test can check the state before
// initialize() or call open() to go on from there.
class AudioInputPage : public ::testing::Test
{
protected:
    AudioInputPage()
    {
        // The server is taken first and released last, and the effect host is attached to the
        // memory API before the page is built, so both are in place for whatever the page needs.
        server = CAppServer::Instance();
        api = new BlockSpyMemAPI;
        FixtureEffectHost::instance().reset();
        FixtureEffectHost::instance().attach(api);
        page = std::make_unique<ADzNetEffect>(&host);
    }
    ~AudioInputPage() override
    {
        // Teardown runs against the order of construction. The page was given the memory API, so
        // it has to go before the API is released. A test that has already reset the page is fine,
        // since a second reset does nothing.
        page.reset();
        FixtureEffectHost::instance().reset();
        api->Release();
        PagesTestSupport::settle();
        if (server)
            server->release();
    }
    // The trailing underscore keeps this apart from the member host, which is the page's host and
    // a different object from the effect host.
    static FixtureEffectHost& host_() { return FixtureEffectHost::instance(); }
    // Initialised on the A/D input in multi mode with its insertion on, as the tree opens it.
    void open(bool insertionOn = true)
    {
        // Mode and switch are written before initialize() so that the page reads them as its
        // starting state. The part is set before the selection because A can only be chosen while
        // the A/D input is the current part.
        EffectTestKit::write(api, kMode, 5);
        setInsertion(insertionOn);
        page->initialize(api);
        page->setPart(0);
        page->effectSelect(kEffectSelectA);
        PagesTestSupport::settle();
    }
    // The A/D insertion switch. The instrument runs a limited number of insertions at once: the parts'
    // switches are put off first so that the A/D input's can go on.
    void setInsertion(bool on)
    {
        // The test on "on" sits in the loop condition, so switching off skips the loop and leaves
        // the parts' switches alone.
        for (int part = 0; on && part < 16; ++part)
        {
            const PageKit::Resolved at =
                PageKit::resolve(api, QStringLiteral("FEkMultiPartParam8/kInsertionSwitch"), part, 0);
            api->write(at.element, at.param, at.channel, 0);
        }
        EffectTestKit::write(api, kInsertionSwitch, on ? 1 : 0);
        const PageKit::Resolved at = PageKit::resolve(api, kInsertionSwitch, 0, 0);
        // Reads the switch back, because the instrument's limit could refuse it. A failed ASSERT
        // here leaves only this helper, but the test is still marked as failed.
        ASSERT_EQ(api->read(at.element, at.param, at.channel) != 0, on);
    }
    // The block bindings of the block panel since the last call.
    std::vector<int> blockCalls()
    {
        // Keeps only bindings whose root is the block panel, in call order: selecting B and then A
        // gives {1, 0}.
        std::vector<int> blocks;
        for (const auto& [root, block] : api->blockBindings)
            if (root == page->insertionParam())
                blocks.push_back(block);
        // The whole list is emptied, including the entries that were filtered out. Tests therefore
        // also call this just to discard earlier bindings, ignoring the result.
        api->blockBindings.clear();
        return blocks;
    }
    QWidget* shownPanel() const { return page->stackEffectParam->currentWidget(); }
    bool sendsShown() const
    {
        // Asks isHidden and not isVisible, because most tests never show the page, and isVisible
        // is false for every child of a window that is not shown.
        return !page->dialChorusSend->isHidden() && !page->textChorusSend->isHidden() &&
               !page->dialReverbSend->isHidden() && !page->textReverbSend->isHidden() &&
               !page->output()->dialDryLevel->isHidden() && !page->output()->textDryLevel->isHidden();
    }
    bool sendsHidden() const
    {
        // Not the negation of sendsShown: if only some of the six widgets are hidden, both
        // functions return false, and either check fails.
        return page->dialChorusSend->isHidden() && page->textChorusSend->isHidden() &&
               page->dialReverbSend->isHidden() && page->textReverbSend->isHidden() &&
               page->output()->dialDryLevel->isHidden() && page->output()->textDryLevel->isHidden();
    }

    CAppServer* server;
    BlockSpyMemAPI* api;
    PagesTestSupport::FakePageHost host;
    std::unique_ptr<ADzNetEffect> page;
};

TEST_F(AudioInputPage, StartsOnBlockAWithItsSelectorLitAndTheBlockPanelShown)
{
    // No open() here: these are the defaults that the constructor alone sets up.
    EXPECT_EQ(page->currentSelection(), kEffectSelectA);
    EXPECT_EQ(page->insertion()->selectInsertionEffectA->currentImage(), 1);
    EXPECT_EQ(page->insertion()->selectInsertionEffectB->currentImage(), 0);
    EXPECT_EQ(page->selectChorus->currentImage(), 0);
    EXPECT_EQ(page->selectReverb->currentImage(), 0);
    EXPECT_EQ(shownPanel(), page->insertionParam());
    EXPECT_EQ(page->insertion()->pos(), QPoint(82, 43));
    EXPECT_EQ(page->insertion()->selectInsertionEffectA->parentWidget(), page.get())
        << "lifted onto the page";
    EXPECT_EQ(page->stackEffectParam->indexOf(page->chorusParam()), 1);
    EXPECT_EQ(page->stackEffectParam->indexOf(page->reverbParam()), 2);
    EXPECT_EQ(page->stackElementOut->indexOf(page->output()), 0);
    // These members stay null on this page, so code that works on them has to check before use.
    EXPECT_EQ(page->drumEffectBackground, nullptr);
    EXPECT_EQ(page->dialInsChorusSend, nullptr);
    EXPECT_EQ(page->textInsReverbSend, nullptr);
}

TEST_F(AudioInputPage, BlocksABAReBindTheBlockPanelToBThenAAndTheChorusLeavesTheBlockAlone)
{
    open();
    ASSERT_EQ(page->currentSelection(), kEffectSelectA);
    blockCalls();
    page->effectSelect(kEffectSelectB);
    EXPECT_EQ(shownPanel(), page->insertionParam());
    EXPECT_EQ(page->insertion()->selectInsertionEffectB->currentImage(), 1);
    EXPECT_EQ(page->insertion()->selectInsertionEffectA->currentImage(), 0);
    page->effectSelect(kEffectSelectA);
    // One binding per real block change. The list starts empty because the bindings from open()
    // were discarded above.
    EXPECT_EQ(blockCalls(), (std::vector<int>{1, 0}));

    page->effectSelect(kEffectSelectB);
    blockCalls();
    page->effectSelect(kEffectSelectChorus);
    EXPECT_EQ(shownPanel(), page->chorusParam());
    // The chorus only switches the stack to another panel. The block stays at 1, which is why
    // selecting B again has nothing to bind.
    EXPECT_EQ(page->currentBlock(), 1);
    page->effectSelect(kEffectSelectB);
    EXPECT_EQ(shownPanel(), page->insertionParam());
    EXPECT_TRUE(blockCalls().empty()) << "B again: the block never changed";
}

TEST_F(AudioInputPage, TheSelectorsPressedSelectTheirBlocks)
{
    open();
    // Calling a Qt signal emits it, so this goes through the page's connections just as a mouse
    // press on the selector would.
    page->insertion()->selectInsertionEffectB->pressed();
    EXPECT_EQ(page->currentSelection(), kEffectSelectB);
    page->selectReverb->pressed();
    EXPECT_EQ(page->currentSelection(), kEffectSelectReverb);
    EXPECT_EQ(shownPanel(), page->reverbParam());
    EXPECT_EQ(page->selectReverb->currentImage(), 1);
    EXPECT_EQ(page->insertion()->selectInsertionEffectB->currentImage(), 0);
}

TEST_F(AudioInputPage, TheZNetPartSendsASelectionOfAOrBToTheChorusAndTheAdPartDoesNotBringItBack)
{
    open();
    for (EffectSelect block : {kEffectSelectA, kEffectSelectB})
    {
        SCOPED_TRACE(static_cast<int>(block));
        // The previous round ends on the chorus, so each round first has to return to the A/D part
        // and select its block again.
        page->setPart(0);
        page->effectSelect(block);
        ASSERT_EQ(page->currentSelection(), block);
        page->setPart(1);
        EXPECT_EQ(page->currentSelection(), kEffectSelectChorus);
        EXPECT_EQ(shownPanel(), page->chorusParam());
        EXPECT_TRUE(page->insertion()->isHidden());
        EXPECT_TRUE(page->insertion()->selectInsertionEffectA->isHidden());
        EXPECT_TRUE(page->insertionEffectSwBackground->isHidden());
        EXPECT_EQ(page->connectionDiagram()->currentType(), EffectConnection::kTypeZNet);
        // The request is refused, not stored for later: after the return to part 0 the selection
        // is still the chorus, though the insertion panel and the A/D wiring are back.
        page->effectSelect(block);
        EXPECT_EQ(page->currentSelection(), kEffectSelectChorus) << "A or B cannot be chosen for zNet";
        page->setPart(0);
        EXPECT_EQ(page->currentSelection(), kEffectSelectChorus);
        EXPECT_EQ(page->connectionDiagram()->currentType(), EffectConnection::kTypeAD);
        EXPECT_FALSE(page->insertion()->isHidden());
    }
}

TEST_F(AudioInputPage, AnOutputSelectOtherThanMainHidesTheDryLevelAndSendsWhateverIsSelected)
{
    open();
    page->effectSelect(kEffectSelectReverb);
    ASSERT_TRUE(sendsShown());
    EffectTestKit::write(api, kOutputSelect, 2);
    // Makes sure the popup has followed the write before its effect on the sends is judged.
    ASSERT_EQ(page->output()->outputSelect->value(), 2);
    EXPECT_TRUE(sendsHidden());
    EXPECT_EQ(shownPanel(), page->reverbParam()) << "the panels stay reachable";
    EffectTestKit::write(api, kOutputSelect, 0);
    EXPECT_TRUE(sendsShown());
}

TEST_F(AudioInputPage, InMultiModeTheAdInsertionSwitchShowsOrHidesTheInsertionPanelAndTheDiagramWiring)
{
    open();
    // A block has to be selected when the switch goes off, otherwise the fallback to the chorus
    // would not be exercised.
    page->effectSelect(kEffectSelectB);
    EXPECT_TRUE(page->connectionDiagram()->insertionSwitch());
    setInsertion(false);
    EXPECT_TRUE(page->insertion()->isHidden());
    EXPECT_TRUE(page->insertion()->selectInsertionEffectA->isHidden());
    EXPECT_TRUE(page->insertion()->selectInsertionEffectB->isHidden());
    EXPECT_EQ(page->currentSelection(), kEffectSelectChorus);
    EXPECT_FALSE(page->connectionDiagram()->insertionSwitch());
    // Here the switch and the zNet part differ: zNet hides this background too, while the switch
    // leaves it in place.
    EXPECT_FALSE(page->insertionEffectSwBackground->isHidden()) << "the insertion area stays";
    EXPECT_EQ(page->connectionDiagram()->currentType(), EffectConnection::kTypeAD);

    setInsertion(true);
    EXPECT_FALSE(page->insertion()->isHidden());
    EXPECT_FALSE(page->insertion()->selectInsertionEffectB->isHidden());
    EXPECT_TRUE(page->connectionDiagram()->insertionSwitch());
    EXPECT_EQ(page->currentSelection(), kEffectSelectChorus) << "the user selects A or B again";
}

TEST_F(AudioInputPage, InVoiceModeTheInsertionPanelStaysWhateverTheSwitchSays)
{
    open(false);
    EXPECT_TRUE(page->insertion()->isHidden());
    // Only the mode changes here. The insertion switch is still off, so the panel's return comes
    // from voice mode alone.
    EffectTestKit::write(api, kMode, 0);
    ASSERT_TRUE(page->isVoiceMode());
    EXPECT_FALSE(page->insertion()->isHidden());
    EXPECT_TRUE(page->insertionEffectSwFrame->isHidden()) << "no part switches in voice mode";
    page->effectSelect(kEffectSelectA);
    EXPECT_EQ(page->currentSelection(), kEffectSelectA);
    // Back in multi mode the switch counts again, and since A was selected, the page has to leave
    // it for the chorus.
    EffectTestKit::write(api, kMode, 5);
    EXPECT_TRUE(page->insertion()->isHidden());
    EXPECT_FALSE(page->insertionEffectSwFrame->isHidden());
    EXPECT_EQ(page->currentSelection(), kEffectSelectChorus);
}

TEST_F(AudioInputPage, BeforeInitializeTheOutputAreaAndDiagramFollowButTheSelectionStays)
{
    // Without open(), setPart still updates the background and the diagram, but the move from A to
    // the chorus that an initialised page makes does not happen.
    page->setPart(1);
    EXPECT_TRUE(page->insertionEffectSwBackground->isHidden());
    EXPECT_EQ(page->connectionDiagram()->currentType(), EffectConnection::kTypeZNet);
    EXPECT_EQ(page->currentSelection(), kEffectSelectA);
    page->setPart(0);
    EXPECT_FALSE(page->insertionEffectSwBackground->isHidden());
    EXPECT_EQ(page->connectionDiagram()->currentType(), EffectConnection::kTypeAD);
}

TEST_F(AudioInputPage, AnInputIndexBeyondZNetKeepsTheAreaAndDiagramAndHidesTheBlocks)
{
    open();
    // The two rules treat an unknown index differently: only the zNet part changes the area and
    // diagram, so 7 keeps the A/D look, yet the blocks are hidden and the selection falls back as
    // for zNet.
    page->setPart(7);
    EXPECT_FALSE(page->insertionEffectSwBackground->isHidden());
    EXPECT_EQ(page->connectionDiagram()->currentType(), EffectConnection::kTypeAD);
    EXPECT_TRUE(page->insertion()->isHidden());
    EXPECT_EQ(page->currentSelection(), kEffectSelectChorus);
}

TEST_F(AudioInputPage, APageDestroyedWithListsOpenGoesCleanly)
{
    open();
    page->show();
    // One popup from each of the three panels that the page holds, so that every one of them is
    // destroyed with a list open.
    for (CVPopup* popup : {page->insertion()->insertionEffectAType, page->output()->outputSelect,
                           page->insertionParam()->effectType})
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(popup, "openConfirm"));
    }
    page.reset();
}

TEST_F(AudioInputPage, TheSameSelectionTheVocoderAndUnknownValuesChangeNothingShown)
{
    open();
    page->effectSelect(kEffectSelectChorus);
    blockCalls();
    page->effectSelect(kEffectSelectChorus);
    EXPECT_EQ(shownPanel(), page->chorusParam());
    for (int value : {4, 5, 7})
    {
        SCOPED_TRACE(value);
        // The value becomes the current selection although no panel or selector belongs to it, so
        // currentSelection() can differ from what is shown.
        page->effectSelect(static_cast<EffectSelect>(value));
        EXPECT_EQ(static_cast<int>(page->currentSelection()), value);
        EXPECT_EQ(shownPanel(), page->chorusParam());
        EXPECT_EQ(page->selectChorus->currentImage(), 1);
        EXPECT_EQ(page->insertion()->selectInsertionEffectA->currentImage(), 0);
    }
    EXPECT_TRUE(blockCalls().empty());
}

TEST_F(AudioInputPage, TheConnectTypePopupDrawsTheAdWiring)
{
    open();
    // Limits the comparison to the part of the diagram with the insertion wiring, so a change
    // elsewhere in the picture cannot make the images differ.
    const QRect wiring(64, 7, 138, 80);
    const auto shown = [&] { return page->connectionDiagram()->backgroundPixmap().toImage().copy(wiring); };
    // Setting 1 first makes the following 2 a real change, whatever value the popup started with.
    page->insertion()->insertionEffectConnectType->setValue(1);
    page->insertion()->insertionEffectConnectType->setValue(2);
    EXPECT_EQ(page->connectionDiagram()->insertionRouting(), 2);
    const QImage ba = shown();
    page->insertion()->insertionEffectConnectType->setValue(1);
    EXPECT_EQ(page->connectionDiagram()->insertionRouting(), 1);
    EXPECT_NE(shown(), ba);
}

TEST_F(AudioInputPage, TheConnectTypeReadsWithAnArrowFromTheFirstInsertionToTheSecond)
{
    // The instrument writes "ins A \ B" and "ins B \ A", whose mark the product font draws as an arrow.
    open();
    CVPopup* connect = page->insertion()->insertionEffectConnectType;
    connect->setValue(1);
    EXPECT_EQ(connect->shownText(), QStringLiteral("ins A \u2192 B"));
    connect->setValue(2);
    EXPECT_EQ(connect->shownText(), QStringLiteral("ins B \u2192 A"));
}

TEST_F(AudioInputPage, ThePageBindsTheSelectedInputsSendsAndEveryAddressResolves)
{
    open();
    EXPECT_EQ(page->dialChorusSend->namedAddress(),
              QStringLiteral("FEkMultiAudioInputPartParam8/kChorusSend"));
    EXPECT_EQ(page->textReverbSend->namedAddress(),
              QStringLiteral("FEkMultiAudioInputPartParam8/kReverbSend"));
    EXPECT_EQ(page->insertionEffectSwCurrent->namedAddress(), kInsertionSwitch);
    EXPECT_EQ(page->output()->outputSelect->namedAddress(), kOutputSelect);
    EXPECT_EQ(page->output()->size(), QSize(75, 221));
    // Compared with an empty list instead of a count, so a failure prints the addresses that did
    // not resolve.
    EXPECT_EQ(PageKit::unresolvedAddresses(api, page.get()), QStringList());
}

#ifdef MAINEDITOR_SNAPSHOT_DIR
TEST_F(AudioInputPage, PicturesInKnobModeAndWithTheFlangerEditorInVoiceAndMultiMode)
{
    const QUuid flanger(QStringLiteral("{0642D776-AA2E-4A3A-95D3-9F619A81186E}"));
    host_().install(flanger, {3}, QSize(185, 100));
    EffectTestKit::write(api, QStringLiteral("0000kMultiInsertionBlockParam16/kTypeIndex"), 0);
    open();
    page->show();
    PagesTestSupport::settle();
    // Saving a picture does not create missing directories, so the folder has to exist first.
    QDir().mkpath(QStringLiteral(MAINEDITOR_SNAPSHOT_DIR));
    const QString dir = QStringLiteral(MAINEDITOR_SNAPSHOT_DIR "/");
    for (bool voice : {false, true})
    {
        SCOPED_TRACE(voice);
        EffectTestKit::write(api, kMode, voice ? 0 : 5);
        const QString mode = voice ? QStringLiteral("voice") : QStringLiteral("multi");
        page->effectSelect(kEffectSelectA);
        EffectTestKit::write(api, QStringLiteral("0000kMultiInsertionBlockParam16/kTypeIndex"), 0);
        // The voice pass begins with the editor that the multi pass left open, so type 0 must
        // first bring the knobs back for its first picture.
        page->insertionParam()->typeChange();
        EXPECT_FALSE(page->insertionParam()->addOnEditorWidget());
        EXPECT_TRUE(page->grab().save(dir + QStringLiteral("effect_audio_input_knobs_%1.png").arg(mode)));
        EffectTestKit::write(api, QStringLiteral("0000kMultiInsertionBlockParam16/kTypeIndex"), 17);
        page->insertionParam()->typeChange();
        EXPECT_TRUE(page->insertionParam()->addOnEditorWidget());
        EXPECT_TRUE(page->grab().save(dir + QStringLiteral("effect_audio_input_editor_%1.png").arg(mode)));
    }
    // The loop ends in voice mode, so this last picture shows the zNet part in that mode.
    page->setPart(1);
    EXPECT_TRUE(page->grab().save(dir + QStringLiteral("effect_audio_input_znet.png")));
}
#endif

} // namespace AudioInputEffectTest
