// The control set, controller assign and multi name pages bound on the simulated instrument: addresses and
// fonts, a receive switch and a controller set pressed on the page and reaching the instrument for the bound
// part, a controller number picked and one changed on the instrument, and renders of the three pages
// (the control set page normal and drum, in voice and multi mode).

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

#include "PageHarness.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "pages/MultiCommonControllerAssign.h"
#include "pages/MultiCommonMultiName.h"
#include "pages/PartCommonControlSet.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"
#include "widgets/PluralButtons.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace ControlSetPagesOnlineTest
{

// A page shown as in the given mode without the instrument changing its mode (a mode change of the rig
// outlives the test).
class ModeShown : public PartCommonControlSet
{
public:
    using PartCommonControlSet::PartCommonControlSet;
    void showAs(bool voice)
    {
        voiceMode = voice;
        widgetShowHide();
    }
};

class ControlSetOnline : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(PageKit::OnlineRig::available()); }
    void TearDown() override
    {
        // A multi common page goes before the harness: out of the page area first.
        if (kit.window())
            kit.window()->edit(nullptr);
        common.reset();
        if (PageKit::OnlineRig::available())
            kit.setDrumVoice(nullptr, 5, false);
    }
    // A multi common page made, initialised and shown as the multi common tree does.
    template <class Page> Page* openCommon()
    {
        if (kit.window())
            kit.window()->edit(nullptr);
        auto* page = new Page(kit.window());
        common.reset(page);
        page->initialize(kit.api());
        if (kit.window())
            kit.window()->edit(page);
        kit.settle();
        return page;
    }
    // The switches travel packed with their neighbours, so the value is looked for at both ends, not in the
    // message: the editor's model holds it, and the instrument's model comes to hold it.
    ::testing::AssertionResult reaches(const QString& address, int part, int element, int value)
    {
        if (kit.editorValue(address, part, element) != value)
            return ::testing::AssertionFailure()
                   << "the editor holds " << kit.editorValue(address, part, element) << ", not " << value;
        QElapsedTimer clock;
        clock.start();
        while (kit.instrumentValue(address, part, element) != value)
        {
            if (clock.elapsed() > 5000)
                return ::testing::AssertionFailure()
                       << "the instrument holds " << kit.instrumentValue(address, part, element) << ", not "
                       << value;
            kit.settle();
            QThread::msleep(10);
        }
        return ::testing::AssertionSuccess();
    }
    PageKit::PageHarness kit;
    std::unique_ptr<CEditor> common;
};

TEST_F(ControlSetOnline, EveryAddressOfTheThreePagesResolvesAndEveryFontIsInstalled)
{
    auto* controlSet = kit.open<PartCommonControlSet>(2, 0);
    EXPECT_EQ(QStringList(), PageKit::unresolvedAddresses(kit.api(), controlSet));
    EXPECT_EQ(QStringList(), PageKit::unmappedFonts(controlSet));
    auto* assign = openCommon<MultiCommonControllerAssign>();
    EXPECT_EQ(QStringList(), PageKit::unresolvedAddresses(kit.api(), assign));
    EXPECT_EQ(QStringList(), PageKit::unmappedFonts(assign));
    auto* name = openCommon<MultiCommonMultiName>();
    EXPECT_EQ(QStringList(), PageKit::unresolvedAddresses(kit.api(), name));
    EXPECT_EQ(QStringList(), PageKit::unmappedFonts(name));
}

TEST_F(ControlSetOnline, AReceiveSwitchPressReachesTheInstrumentForTheBoundPartOnly)
{
    const QString cc = QStringLiteral("FEkMultiPartParam8/kReceiveControlChange");
    const QString pan = QStringLiteral("FEkMultiPartParam8/kReceivePan");
    kit.write(cc, 3, 0, 1);
    kit.write(pan, 3, 0, 1);
    kit.write(pan, 4, 0, 1);
    auto* page = kit.open<PartCommonControlSet>(3, 0);
    ASSERT_FALSE(page->panBtn->isHidden());
    PageKit::OnlineRig::instance().clearSends();
    ASSERT_TRUE(kit.edit(page->panBtn, PageKit::Edit::click()));
    EXPECT_TRUE(reaches(pan, 3, 0, 0));
    EXPECT_FALSE(page->panBtn->isChecked());
    EXPECT_EQ(1, kit.editorValue(pan, 4, 0));
    EXPECT_EQ(1, kit.instrumentValue(pan, 4, 0));
    // Receive control change switched off on the page hides the controller switches.
    ASSERT_TRUE(kit.edit(page->ctrlChangeBtn, PageKit::Edit::click()));
    EXPECT_TRUE(reaches(cc, 3, 0, 0));
    EXPECT_TRUE(page->panBtn->isHidden());
    EXPECT_FALSE(page->ctrlChangeBtn->isHidden());
}

TEST_F(ControlSetOnline, AnElementSwitchOfSet2WritesThatElementsSwitch)
{
    const QString destination = QStringLiteral("FEkVoiceCommonParam8/kControllerSet2Destination");
    const PageKit::Resolved at = PageKit::resolve(kit.api(), destination, 3, 0);
    const int lowest = kit.api()->MAPI_getIndParamMin(at.element, at.param, at.channel, nullptr);
    kit.write(destination, 3, 0, lowest + 80);
    const QString element3 = QStringLiteral("FE02kVoiceElementParam8/kControlBox2Sw");
    const QString element2 = QStringLiteral("FE01kVoiceElementParam8/kControlBox2Sw");
    const QString element4 = QStringLiteral("FE03kVoiceElementParam8/kControlBox2Sw");
    kit.write(element2, 3, 0, 0);
    kit.write(element3, 3, 0, 0);
    kit.write(element4, 3, 0, 1);
    auto* page = kit.open<PartCommonControlSet>(3, 0);
    ASSERT_FALSE(page->elementSW2->isHidden());
    // Button 3 (element 3): the start point 3 and two steps of the button interval, 26 pixels each.
    const QPoint third(3 + 2 * 26 + 5, 3 + 4);
    ASSERT_TRUE(kit.edit(page->elementSW2, PageKit::Edit::click(third)));
    EXPECT_TRUE(reaches(element3, 3, 0, 1));
    // Its neighbours keep their state.
    EXPECT_EQ(0, kit.editorValue(element2, 3, 0));
    EXPECT_EQ(1, kit.editorValue(element4, 3, 0));
}

TEST_F(ControlSetOnline, AControllerPickedOnThePageAndOneFromTheInstrumentRedrawTheirRows)
{
    const QString fc2 = QStringLiteral("00kSystemParam8/kFc2ControlNumber");
    kit.write(fc2, 0, 0, 4);
    auto* page = openCommon<MultiCommonControllerAssign>();
    ASSERT_EQ(QStringLiteral("Foot Controller"), page->selectFC2->shownText());
    page->selectFC2->popupSelected(11);
    kit.settle();
    EXPECT_TRUE(kit.expectWrite(fc2, 0, 0, 11));
    EXPECT_EQ(QStringLiteral("Expression Controller"), page->selectFC2->shownText());

    const QString fs = QStringLiteral("00kSystemParam8/kFsAssign");
    ASSERT_TRUE(kit.fromInstrument(fs, 0, 0, 97));
    kit.settle();
    EXPECT_EQ(QStringLiteral("Play/Stop"), page->selectFS->shownText());
    EXPECT_EQ(97, page->dialFS->value());
    EXPECT_EQ(97, page->textFS->value());
}

TEST_F(ControlSetOnline, ADrumVoiceRenamesTheDestinations)
{
    // Destination 33 names a parameter of the insertion effects of a normal voice and a drum destination of
    // a drum voice.
    const QString destination = QStringLiteral("FEkVoiceCommonParam8/kControllerSet1Destination");
    const PageKit::Resolved at = PageKit::resolve(kit.api(), destination, 5, 0);
    const int lowest = kit.api()->MAPI_getIndParamMin(at.element, at.param, at.channel, nullptr);
    kit.write(destination, 5, 0, lowest + 33);
    kit.write(QStringLiteral("FEkMultiPartParam8/kReceiveControlChange"), 5, 0, 1);
    auto* page = kit.open<PartCommonControlSet>(5, 0);
    const QString normal = page->controllerSetDestination1->shownText();
    ASSERT_FALSE(page->sustainBtn->isHidden());
    kit.setDrumVoice(page, 5, true);
    kit.settle();
    QString expected;
    (void)kit.api()->MAPI_getDisplayStringForValue(
        at.channel, 0, &expected, nullptr, kit.editorValue(destination, 5, 0), 0, at.element, at.param);
    EXPECT_NE(normal, expected);
    EXPECT_EQ(expected, page->controllerSetDestination1->shownText());
    EXPECT_TRUE(page->sustainBtn->isHidden());
}

TEST_F(ControlSetOnline, RendersOfTheThreePages)
{
    for (const bool voice : {true, false})
    {
        for (const bool drum : {false, true})
        {
            const QString variant =
                QStringLiteral("%1_%2").arg(drum ? QStringLiteral("drum") : QStringLiteral("normal"),
                                            voice ? QStringLiteral("voice") : QStringLiteral("multi"));
            kit.write(QStringLiteral("FEkMultiPartParam8/kReceiveControlChange"), 5, 0, 1);
            auto* page = kit.open<ModeShown>(5, 0, drum);
            page->showAs(voice);
            const QString path = kit.render(page, QStringLiteral("page_controlset_") + variant);
            ASSERT_FALSE(path.isEmpty());
            EXPECT_TRUE(QFile::exists(path));
            EXPECT_EQ(voice, page->programChangebtn->isHidden());
            EXPECT_EQ(voice || drum, page->sustainBtn->isHidden());
            EXPECT_FALSE(page->depthLabelRight1->text().isEmpty());
        }
    }
    auto* assign = openCommon<MultiCommonControllerAssign>();
    const QString assignPath = kit.render(assign, QStringLiteral("page_controllerassign"));
    ASSERT_FALSE(assignPath.isEmpty());
    EXPECT_TRUE(QFile::exists(assignPath));
    auto* name = openCommon<MultiCommonMultiName>();
    const QString namePath = kit.render(name, QStringLiteral("page_multiname"));
    ASSERT_FALSE(namePath.isEmpty());
    EXPECT_TRUE(QFile::exists(namePath));
}

} // namespace ControlSetPagesOnlineTest
