// The part common effect page on the product memory API offline: the connect types turning the insertion
// panel between its faces and moving the selection, the show/hide rules of mode, voice type, outputs and
// insertion switches, the drum key, the road from a knob to the model, and input out of range.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>

#include "EffectTestKit.h"
#include "PageHarness.h"
#include "effects/EffectConnection.h"
#include "effects/EffectElementOut.h"
#include "effects/EffectParamPartInsertion.h"
#include "effects/EffectParamSystem.h"
#include "effects/EffectParamVocoder.h"
#include "effects/EffectPartInsertion.h"
#include "effects/PartCommonEffect.h"
#include "platform/appserver/AppServer.h"
#include "widgets/Express.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace PartCommonEffectTest
{

using EffectTestKit::FixtureEffectHost;

const QString kMode = QStringLiteral("00kEditorState/kMode");
const QString kSelectElement = QStringLiteral("00kEditorState/kSelectElement");
const QString kConnectType = QStringLiteral("FEkVoiceInsertionParam8/kConnectType");
const QString kInsertionSwitch = QStringLiteral("FEkMultiPartParam8/kInsertionSwitch");
const QString kPartOutput = QStringLiteral("FEkMultiPartParam8/kOutputSelect");
const QString kKeyOutput = QStringLiteral("FCkVoiceElementParam8/kOutputSelect");
const QString kKeyInsertion = QStringLiteral("FCkVoiceElementParam8/kInsertionEffectSwitch");
const QString kVocoderType = QStringLiteral("FEkVoiceInsertionParam16/kTypeIndex");
const QString kBlockType = QStringLiteral("FCkVoiceInsertionBlockParam16/kTypeIndex");

class PartPage : public ::testing::Test
{
protected:
    PartPage()
    {
        FixtureEffectHost::instance().reset();
        FixtureEffectHost::instance().attach(offline.api);
        page = std::make_unique<PartCommonEffect>(&host);
    }
    ~PartPage() override { page.reset(); }

    // Opened on the part in the given mode (5 multi, 0 voice), as the tree opens it.
    void open(int mode = 5, int part = kPart)
    {
        EffectTestKit::write(offline.api, kMode, mode);
        page->initialize(offline.api);
        page->setPart(part);
        page->effectSelect(kEffectSelectA);
        page->show();
        PagesTestSupport::settle();
    }
    // A value of the bound part (index: element, drum key or block), events run.
    void write(const QString& address, int value, int index = 0, int part = kPart)
    {
        const PageKit::Resolved at = PageKit::resolve(offline.api, address, part, index);
        ASSERT_TRUE(at.ok()) << address.toStdString();
        offline.api->write(at.element, at.param, at.channel, value);
        PagesTestSupport::settle();
    }
    int read(const QString& address, int index = 0, int part = kPart)
    {
        const PageKit::Resolved at = PageKit::resolve(offline.api, address, part, index);
        return at.ok() ? offline.api->read(at.element, at.param, at.channel) : -1;
    }
    // The part's insertion switch. The instrument runs a limited number of insertions at once: the other
    // parts' switches go off first so that this one can go on.
    void setInsertion(bool on)
    {
        for (int other = 0; on && other < 16; ++other)
            if (other != kPart)
                write(kInsertionSwitch, 0, 0, other);
        write(kInsertionSwitch, on ? 1 : 0);
        ASSERT_EQ(read(kInsertionSwitch) != 0, on);
    }
    bool keySendsShown() const
    {
        auto* drum = page->elementOutDrum;
        return !drum->dialChorusSend->isHidden() && !drum->textChorusSend->isHidden() &&
               !drum->dialReverbSend->isHidden() && !drum->textReverbSend->isHidden();
    }
    bool partSendsShown() const
    {
        return !page->dialChorusSend->isHidden() && !page->textChorusSend->isHidden() &&
               !page->dialReverbSend->isHidden() && !page->textReverbSend->isHidden();
    }
    bool insertionSendsShown() const
    {
        return !page->dialInsChorusSend->isHidden() && !page->textInsChorusSend->isHidden() &&
               !page->dialInsReverbSend->isHidden() && !page->textInsReverbSend->isHidden();
    }
    int shownPanel() const { return page->stackEffectParam->currentIndex(); }
    // A left click at the point (the middle of the widget when null), events run.
    static void click(QWidget* widget, QPoint point = QPoint())
    {
        const QPointF at = point.isNull() ? QRectF(widget->rect()).center() : QPointF(point);
        const QPointF global = widget->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &release);
        PagesTestSupport::settle();
    }

    static constexpr int kPart = 2;
    EffectTestKit::Offline offline;
    PagesTestSupport::FakePageHost host;
    std::unique_ptr<PartCommonEffect> page;
};

TEST_F(PartPage, StartsOnInsertionAWithItsSelectorLitAndTheBlockPanelOnBlockA)
{
    EXPECT_EQ(page->currentSelection(), kEffectSelectA);
    EXPECT_EQ(page->partInsertion->selectInsertionEffectA->currentImage(), 1);
    EXPECT_EQ(page->partInsertion->selectInsertionEffectB->currentImage(), 0);
    EXPECT_EQ(page->selectChorus->currentImage(), 0);
    EXPECT_EQ(shownPanel(), 0);
    EXPECT_EQ(page->stackElementOut->currentIndex(), 0);
    EXPECT_TRUE(page->drumEffectBackground->isHidden());
    EXPECT_FALSE(insertionSendsShown());
    EXPECT_EQ(page->partInsertion->pos(), QPoint(82, 43));
    // The three selectors live on the page, so that they can rise above a compare mask.
    EXPECT_EQ(page->partInsertion->selectInsertionEffectA->parentWidget(), page.get());
    EXPECT_EQ(page->partInsertion->selectVocoder->parentWidget(), page.get());
}

TEST_F(PartPage, ConnectTypesTurnTheInsertionPanelAndMoveTheSelection)
{
    open();
    setInsertion(true);
    write(kConnectType, 1);
    page->effectSelect(kEffectSelectB);
    ASSERT_EQ(page->currentBlock(), 1);

    write(kConnectType, 3);
    EXPECT_EQ(page->currentConnectType(), 3);
    EXPECT_EQ(page->partInsertion->stackInsertionVocoder->currentIndex(), 1);
    EXPECT_FALSE(page->partInsertion->selectVocoder->isHidden());
    EXPECT_TRUE(page->partInsertion->selectInsertionEffectA->isHidden());
    EXPECT_EQ(page->currentSelection(), kEffectSelectVocoder);
    EXPECT_EQ(shownPanel(), 1);
    EXPECT_EQ(page->connectionDiagram()->insertionRouting(), 3);

    write(kConnectType, 0);
    EXPECT_EQ(page->partInsertion->stackInsertionVocoder->currentIndex(), 0);
    EXPECT_EQ(page->currentSelection(), kEffectSelectA);
    EXPECT_EQ(page->currentBlock(), 0);
    EXPECT_EQ(page->insertionParam->currentBlock(), 0);
    EXPECT_TRUE(page->partInsertion->selectVocoder->isHidden());
    EXPECT_EQ(shownPanel(), 0);

    // Between the three routings only the type and the diagram change.
    page->effectSelect(kEffectSelectB);
    write(kConnectType, 2);
    EXPECT_EQ(page->currentConnectType(), 2);
    EXPECT_EQ(page->connectionDiagram()->insertionRouting(), 2);
    EXPECT_EQ(page->partInsertion->stackInsertionVocoder->currentIndex(), 0);
    EXPECT_EQ(page->currentSelection(), kEffectSelectB);
}

TEST_F(PartPage, TheVocoderConnectionKeepsAChorusSelection)
{
    open();
    setInsertion(true);
    page->effectSelect(kEffectSelectChorus);
    write(kConnectType, 3);
    EXPECT_EQ(page->partInsertion->stackInsertionVocoder->currentIndex(), 1);
    EXPECT_EQ(page->currentSelection(), kEffectSelectChorus);
    EXPECT_EQ(shownPanel(), 2);
    EXPECT_EQ(page->selectChorus->currentImage(), 1);
}

TEST_F(PartPage, InMultiModeTheInsertionSwitchOffHidesTheInsertionPanelAndMovesTheSelectionToTheChorus)
{
    open(5);
    setInsertion(true);
    ASSERT_FALSE(page->partInsertion->isHidden());
    ASSERT_EQ(page->currentSelection(), kEffectSelectA);
    setInsertion(false);
    EXPECT_TRUE(page->partInsertion->isHidden());
    EXPECT_TRUE(page->partInsertion->selectInsertionEffectA->isHidden());
    EXPECT_TRUE(page->partInsertion->selectInsertionEffectB->isHidden());
    EXPECT_TRUE(page->partInsertion->selectVocoder->isHidden());
    EXPECT_TRUE(page->insertionEffectSw1->isVisible()) << "the sixteen part switches show";
    EXPECT_TRUE(page->insertionEffectSw16->isVisible());
    EXPECT_EQ(page->currentSelection(), kEffectSelectChorus);
    EXPECT_EQ(shownPanel(), 2);
    EXPECT_FALSE(page->connectionDiagram()->insertionSwitch());
}

TEST_F(PartPage, VoiceModeHidesThePartSwitchesAndAlwaysShowsTheInsertionPanelAndSends)
{
    open(0);
    setInsertion(false);
    write(kPartOutput, 2);
    EXPECT_TRUE(page->insertionEffectSwFrame->isHidden());
    EXPECT_FALSE(page->partInsertion->isHidden());
    EXPECT_TRUE(partSendsShown());

    // The same part settings in multi mode: the part switches show, the insertion panel and the sends go.
    EffectTestKit::write(offline.api, kMode, 5);
    ASSERT_FALSE(page->isVoiceMode());
    setInsertion(false);
    write(kPartOutput, 2);
    EXPECT_FALSE(page->insertionEffectSwFrame->isHidden());
    EXPECT_TRUE(page->partInsertion->isHidden());
    EXPECT_FALSE(partSendsShown()) << "an assignable output in multi mode";
}

// A drum voice in voice mode goes to the per-key outputs: the key's own output and insertion switch decide.
TEST_F(PartPage, ADrumVoiceShowsTheKeySendsWhileTheKeyGoesToTheMainOutputPastTheInsertions)
{
    open(0);
    page->setVoiceType(true);
    setInsertion(true);
    EffectTestKit::write(offline.api, kSelectElement, 30);
    write(kKeyOutput, 0, 30);
    write(kKeyInsertion, 0, 30);
    EXPECT_EQ(page->stackElementOut->currentIndex(), 1);
    EXPECT_FALSE(page->drumEffectBackground->isHidden());
    EXPECT_TRUE(keySendsShown());
    EXPECT_TRUE(partSendsShown());
    EXPECT_FALSE(insertionSendsShown());

    write(kKeyInsertion, 1, 30);
    EXPECT_FALSE(keySendsShown()) << "the key through a running insertion";
    EXPECT_TRUE(insertionSendsShown());

    // The part's insertions off: the key bypasses them, so its sends show again, and those of the
    // insertion too.
    setInsertion(false);
    EXPECT_TRUE(keySendsShown());
    EXPECT_TRUE(insertionSendsShown());
}

TEST_F(PartPage, AnotherDrumKeyReTargetsTheKeyWatchersBeforeTheRulesRun)
{
    open(0);
    page->setVoiceType(true);
    setInsertion(true);
    write(kKeyInsertion, 0, 20);
    write(kKeyInsertion, 1, 21);
    EffectTestKit::write(offline.api, kSelectElement, 20);
    EXPECT_TRUE(keySendsShown());
    EXPECT_FALSE(insertionSendsShown());
    EffectTestKit::write(offline.api, kSelectElement, 21);
    EXPECT_EQ(page->selectedDrumKey(), 21);
    EXPECT_FALSE(keySendsShown()) << "key 21 goes through insertion A";
    EXPECT_TRUE(insertionSendsShown());
    EXPECT_EQ(page->connectionDiagram()->drumKeyOutput(), 1) << "the diagram follows the new key at once";
    EffectTestKit::write(offline.api, kSelectElement, 20);
    EXPECT_TRUE(keySendsShown());
    EXPECT_EQ(page->connectionDiagram()->drumKeyOutput(), 0);
}

// A drum part in multi mode: the part's output decides first (0 "L&R", 4 "drum": each key on its own output,
// any other an assignable output), then the key's own output and insertion switch.
TEST_F(PartPage, InMultiModeADrumPartsOutputAndTheKeysOwnOutputAndInsertionDecideTheSends)
{
    struct Case
    {
        int partOutput;
        int keyOutput;    // 0 "L&R", 1.. the assignable outputs
        int keyInsertion; // 0 thru, 1 ins A, 2 ins B
        bool partInsertion;
        bool keySends;
        bool insertionSends;
        bool partSends;
    };
    const Case cases[] = {
        {4, 0, 0, true, true, false, true},   // the key to the main output past the insertions
        {4, 1, 0, true, false, false, true},  // the key on an assignable output
        {4, 3, 0, false, false, false, true}, //   whatever the insertions do
        {4, 0, 1, true, false, true, true},   // the key through a running insertion A
        {4, 0, 2, true, false, true, true},   //   or B
        {4, 0, 1, false, true, true, true},   // insertions off: the key passes them by
        {0, 2, 0, true, true, false, true},   // the part on the main output: the key's output does not count
        {0, 0, 1, true, false, true, true},   //   a running insertion does
        {1, 0, 0, true, false, false, false}, // the part on an assignable output: no sends at all
    };
    open(5);
    write(QStringLiteral("FEkVoiceCommon/kType"), 1);
    page->setVoiceType(true);
    EffectTestKit::write(offline.api, kSelectElement, 30);
    for (const Case& c : cases)
    {
        setInsertion(c.partInsertion);
        write(kPartOutput, c.partOutput);
        write(kKeyOutput, c.keyOutput, 30);
        write(kKeyInsertion, c.keyInsertion, 30);
        ASSERT_EQ(read(kKeyOutput, 30), c.keyOutput) << "a drum key keeps its own output";
        const std::string at = "part output " + std::to_string(c.partOutput) + ", key output " +
                               std::to_string(c.keyOutput) + ", key insertion " +
                               std::to_string(c.keyInsertion) +
                               (c.partInsertion ? ", insertions on" : ", insertions off");
        EXPECT_EQ(keySendsShown(), c.keySends) << at;
        EXPECT_EQ(insertionSendsShown(), c.insertionSends) << at;
        EXPECT_EQ(partSendsShown(), c.partSends) << at;
    }
}

// A normal voice's elements have the main output only: the model keeps no other value for them.
TEST_F(PartPage, OnlyADrumVoiceKeepsAnOutputOfItsOwnForAKey)
{
    open(5);
    write(kKeyOutput, 2, 30);
    EXPECT_EQ(read(kKeyOutput, 30), 0);
    write(QStringLiteral("FEkVoiceCommon/kType"), 1);
    write(kKeyOutput, 2, 30);
    EXPECT_EQ(read(kKeyOutput, 30), 2);
}

TEST_F(PartPage, DrumKeyFourteenIsNamedD1InTheDiagram)
{
    open(5);
    page->setVoiceType(true);
    EffectTestKit::write(offline.api, kSelectElement, 14);
    EXPECT_EQ(page->connectionDiagram()->drumKey(), QStringLiteral("D1"));
}

TEST_F(PartPage, TheVocoderPanelHidesItsWidgetsForTypeZeroAndNamesItsTitlesByTheModel)
{
    open(0);
    write(kConnectType, 3);
    offline.api->chosen[{64, 6}] = QStringLiteral("Mic Level");
    offline.api->lacking.insert({64, 19});
    write(kVocoderType, 1);
    EXPECT_FALSE(page->vocoderPanel->vocoderParam->isHidden());
    EXPECT_EQ(page->vocoderPanel->vocoderTitleParam1->text(), QStringLiteral("Mic Level"));
    EXPECT_EQ(page->vocoderPanel->vocoderTitleParam14->text(), QString());
    EXPECT_FALSE(page->vocoderPanel->vocoderDialParam14->isHidden()) << "the knob stays";

    write(kVocoderType, 0);
    EXPECT_TRUE(page->vocoderPanel->vocoderParam->isHidden());
}

TEST_F(PartPage, AKnobOfInsertionBWritesBlockBOfTheBoundPart)
{
    open(5);
    setInsertion(true);
    write(kBlockType, 1, 1); // a type with parameters, and no modelled editor
    page->effectSelect(kEffectSelectB);
    PagesTestSupport::settle();
    CPopupDial* dial = page->insertionParam->dials[0];
    const int blockA = read(QStringLiteral("FCkVoiceInsertionBlockParam16/kParameter1"), 0);
    const int before = read(QStringLiteral("FCkVoiceInsertionBlockParam16/kParameter1"), 1);
    const int value = before == dial->minimum() ? dial->minimum() + 1 : dial->minimum();
    dial->setValue(value);
    PagesTestSupport::settle();
    EXPECT_EQ(read(QStringLiteral("FCkVoiceInsertionBlockParam16/kParameter1"), 1), value);
    EXPECT_EQ(read(QStringLiteral("FCkVoiceInsertionBlockParam16/kParameter1"), 0), blockA);
}

TEST_F(PartPage, AModelledTypeOnBlockAEmbedsTheFixtureEditor)
{
    FixtureEffectHost::instance().install(QUuid(QStringLiteral("{6FF672DD-60B1-4C8C-90DB-BB79C1A33738}")),
                                          {1}, QSize(185, 100));
    open(5);
    setInsertion(true);
    write(kBlockType, 36, 0);
    page->insertionParam->typeChange();
    QWidget* editor = page->insertionParam->addOnEditorWidget();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->parentWidget(), page->insertionParam->effectAddOnBackground);
}

TEST_F(PartPage, ThePageGoesWithTheTypeListOfBlockBOpen)
{
    open(5);
    setInsertion(true);
    QMetaObject::invokeMethod(page->partInsertion->insertionEffectBType, "openConfirm");
    PagesTestSupport::settle();
    page.reset();
    PagesTestSupport::settle();
}

// Under a compare the selectors sit on the mask; pressing one switches the effect and lays the mask again
// over the panel now shown, the selectors above it and still taking input.
TEST_F(PartPage, ASelectorPressedDuringACompareSwitchesTheEffectAndLaysTheMaskAgain)
{
    open(5);
    setInsertion(true);
    host.compareKind = PagesTestSupport::FakePageHost::kVoiceCompare;
    page->compareMode(true);
    QLabel* mask = page->compareMaskLabel();
    ASSERT_NE(nullptr, mask);
    COnOffButton* const selectorB = page->partInsertion->selectInsertionEffectB;
    ASSERT_EQ(mask, selectorB->parentWidget());

    const std::size_t filters = host.keyFilters.size();
    click(selectorB);
    PagesTestSupport::settle();
    EXPECT_EQ(page->currentSelection(), kEffectSelectB);
    EXPECT_EQ(page->insertionParam->currentBlock(), 1);
    EXPECT_EQ(selectorB->currentImage(), 1);
    EXPECT_EQ(page->partInsertion->selectInsertionEffectA->currentImage(), 0);
    EXPECT_FALSE(page->stackEffectParam->isHidden());
    EXPECT_FALSE(mask->isHidden());
    // The mask over the parameter stack, the five selectors on the mask and above it.
    const QObjectList onPage = page->children();
    EXPECT_GT(onPage.indexOf(mask), onPage.indexOf(page->stackEffectParam));
    for (COnOffButton* selector :
         {page->partInsertion->selectInsertionEffectA, selectorB, page->partInsertion->selectVocoder,
          page->selectChorus, page->selectReverb})
        EXPECT_EQ(mask, selector->parentWidget()) << selector->objectName().toStdString();
    EXPECT_TRUE(page->partInsertion->selectVocoder->isHidden())
        << "the insertion face keeps its own selectors";
    ASSERT_GT(host.keyFilters.size(), filters) << "the mask was laid again";
    EXPECT_FALSE(host.keyFilters.back().on) << "the selectors take input";

    // The chorus from its selector on the mask, then the same selection again: that one does no mask work.
    click(page->selectChorus, QPoint(20, 8)); // on its bar, the left part of the selector
    EXPECT_EQ(page->currentSelection(), kEffectSelectChorus);
    EXPECT_EQ(shownPanel(), 2);
    const std::size_t settled = host.keyFilters.size();
    page->effectSelect(kEffectSelectChorus);
    EXPECT_EQ(host.keyFilters.size(), settled);

    page->compareMode(false);
    EXPECT_EQ(page.get(), selectorB->parentWidget());
    EXPECT_FALSE(selectorB->isHidden());
}

TEST_F(PartPage, InputOutOfRangeIsIgnored)
{
    // Before initialize the rules run on the defaults: insertion on, vocoder type 0, main outputs.
    page->widgetShowHide();
    EXPECT_FALSE(page->partInsertion->isHidden());
    EXPECT_TRUE(page->vocoderPanel->vocoderParam->isHidden());
    EXPECT_TRUE(partSendsShown());

    open(5);
    setInsertion(true);
    write(kConnectType, 0);
    for (int connection : {-1, 4, 255})
    {
        page->setEffectConnection(connection);
        EXPECT_EQ(page->currentConnectType(), 0);
        EXPECT_EQ(page->partInsertion->stackInsertionVocoder->currentIndex(), 0);
    }
    for (int key : {-1, 73, 1000})
    {
        page->drumKeyChanged(key);
        EXPECT_EQ(page->selectedDrumKey(), 0);
    }
    page->elementSwChanged(-1, 1);
    page->elementSwChanged(8, 1);
    page->elementSwChanged(1000, 1);
    page->elementOutCurrentChanged(7);
    EXPECT_FALSE(insertionSendsShown());
    page->effectSelect(static_cast<EffectSelect>(9));
    EXPECT_EQ(shownPanel(), 0) << "an unknown selection shows nothing new";
}

TEST_F(PartPage, PicturesOfNormalAndDrumVoiceInVoiceAndMultiModeOnBothFaces)
{
    open(5);
    setInsertion(true);
    write(kVocoderType, 1);
    QDir().mkpath(QStringLiteral(MAINEDITOR_SNAPSHOT_DIR));
    const QString dir = QStringLiteral(MAINEDITOR_SNAPSHOT_DIR "/");
    for (bool drum : {false, true})
        for (bool voice : {false, true})
        {
            page->setVoiceType(drum);
            EffectTestKit::write(offline.api, kMode, voice ? 0 : 5);
            const QString name = QStringLiteral("effect_part_common_%1_%2_")
                                     .arg(drum ? QStringLiteral("drum") : QStringLiteral("normal"),
                                          voice ? QStringLiteral("voice") : QStringLiteral("multi"));
            write(kConnectType, 0);
            page->effectSelect(kEffectSelectA);
            EXPECT_TRUE(page->grab().save(dir + name + QStringLiteral("insertion.png")));
            write(kConnectType, 3);
            EXPECT_EQ(page->currentSelection(), kEffectSelectVocoder);
            EXPECT_TRUE(page->grab().save(dir + name + QStringLiteral("vocoder.png")));
        }
}

// --- on the simulated instrument ---------------------------------------------------------------------------

// Runs the GUI thread until the condition holds or a second has passed.
template <class Condition> bool waitFor(Condition condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

class PartPageOnline : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PageKit::OnlineRig::available());
        FixtureEffectHost::instance().reset();
        FixtureEffectHost::instance().attach(kit.api());
    }
    void TearDown() override
    {
        if (PageKit::OnlineRig::available())
        {
            kit.write(kConnectType, 1, 0, 0);
            kit.write(kBlockType, 1, 0, 0);
            kit.write(kBlockType, kPart, 1, 0);
            // The insertion switches as the test found them: those going off first, so that the
            // instrument's limit on running insertions lets the others come back on.
            for (bool on : {false, true})
                for (const auto& [part, value] : switches)
                    if ((value != 0) == on)
                        kit.write(kInsertionSwitch, part, 0, value);
        }
        FixtureEffectHost::instance().reset();
    }
    // The part's insertion switch on (the other parts' off, so that it can go on), each switch's value kept
    // for the end of the test.
    void insertionOn(int part)
    {
        for (int other = 0; other < 16; ++other)
        {
            switches.emplace_back(other, kit.editorValue(kInsertionSwitch, other, 0));
            if (other != part)
                kit.write(kInsertionSwitch, other, 0, 0);
        }
        kit.write(kInsertionSwitch, part, 0, 1);
        ASSERT_NE(0, kit.editorValue(kInsertionSwitch, part, 0));
    }
    static constexpr int kPart = 1;
    std::vector<std::pair<int, int>> switches;
    PageKit::PageHarness kit;
};

TEST_F(PartPageOnline, EveryAddressOfThePageAndItsPanelsResolves)
{
    auto* page = kit.open<PartCommonEffect>(1, 0);
    EXPECT_EQ(QStringList(), PageKit::unresolvedAddresses(kit.api(), page->elementOutNormal));
    EXPECT_EQ(QStringList(), PageKit::unresolvedAddresses(kit.api(), page->partInsertion));
    EXPECT_EQ(QStringList(), PageKit::unresolvedAddresses(kit.api(), page->vocoderPanel));
    EXPECT_EQ(QStringList(), PageKit::unresolvedAddresses(kit.api(), page->insertionParam));
}

TEST_F(PartPageOnline, TheVocoderConnectionFromTheInstrumentTurnsTheInsertionPanelToItsVocoderFace)
{
    kit.write(kConnectType, kPart, 0, 0);
    insertionOn(kPart);
    auto* page = kit.open<PartCommonEffect>(kPart, 0);
    page->effectSelect(kEffectSelectA); // the selection the tree remembers
    ASSERT_EQ(page->partInsertion->stackInsertionVocoder->currentIndex(), 0);
    ASSERT_EQ(page->currentSelection(), kEffectSelectA);

    ASSERT_TRUE(kit.fromInstrument(kConnectType, kPart, 0, 3));
    ASSERT_TRUE(waitFor([&] { return page->partInsertion->stackInsertionVocoder->currentIndex() == 1; }));
    EXPECT_EQ(page->currentConnectType(), 3);
    EXPECT_FALSE(page->partInsertion->selectVocoder->isHidden());
    EXPECT_TRUE(page->partInsertion->selectInsertionEffectA->isHidden());
    EXPECT_EQ(page->currentSelection(), kEffectSelectVocoder);
    EXPECT_EQ(page->stackEffectParam->currentIndex(), 1);
    EXPECT_EQ(page->connectionDiagram()->insertionRouting(), 3);

    // Back to a routing: the insertion face and insertion A. Another part's vocoder leaves the page alone.
    ASSERT_TRUE(kit.fromInstrument(kConnectType, kPart, 0, 1));
    ASSERT_TRUE(waitFor([&] { return page->partInsertion->stackInsertionVocoder->currentIndex() == 0; }));
    EXPECT_EQ(page->currentConnectType(), 1);
    EXPECT_EQ(page->currentSelection(), kEffectSelectA);
    const int other = kit.editorValue(kConnectType, 0, 0);
    ASSERT_TRUE(kit.fromInstrument(kConnectType, 0, 0, 3));
    EXPECT_EQ(page->partInsertion->stackInsertionVocoder->currentIndex(), 0);
    EXPECT_EQ(page->currentConnectType(), 1);
    kit.write(kConnectType, 0, 0, other);
}

TEST_F(PartPageOnline, AModelledTypeFromTheInstrumentForInsertionAEmbedsTheFixtureEditor)
{
    const QUuid touchWah(QStringLiteral("{6FF672DD-60B1-4C8C-90DB-BB79C1A33738}"));
    FixtureEffectHost::instance().install(touchWah, {1}, QSize(185, 100));
    kit.write(kConnectType, kPart, 0, 0);
    kit.write(kBlockType, kPart, 0, 1);
    insertionOn(kPart);
    auto* page = kit.open<PartCommonEffect>(kPart, 0);
    page->effectSelect(kEffectSelectA);
    EffectParamPartInsertion* panel = page->insertionParam;
    ASSERT_TRUE(waitFor([&] { return panel->isVisible(); }));
    ASSERT_EQ(nullptr, panel->addOnEditorWidget());

    ASSERT_TRUE(kit.fromInstrument(kBlockType, kPart, 0, 36));
    ASSERT_TRUE(waitFor([&] { return panel->addOnEditorWidget() != nullptr; }));
    auto* editor = dynamic_cast<EffectTestKit::FixtureEditor*>(panel->addOnEditorWidget());
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(touchWah, editor->classId);
    EXPECT_EQ(1, editor->subId);
    EXPECT_EQ(panel->effectAddOnBackground, editor->parentWidget());

    // Block B's type is not block A's: A's editor stays as it is.
    ASSERT_TRUE(kit.fromInstrument(kBlockType, kPart, 1, 36));
    EXPECT_EQ(editor, panel->addOnEditorWidget());
    ASSERT_TRUE(kit.fromInstrument(kBlockType, kPart, 0, 1));
    ASSERT_TRUE(waitFor([&] { return panel->addOnEditorWidget() == nullptr; }));
}

} // namespace PartCommonEffectTest
