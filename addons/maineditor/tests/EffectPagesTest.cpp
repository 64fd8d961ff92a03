// The effect page base and the multi common effect page on the product memory API offline: the vocoder
// marking of the part switches, the selectors under the compare mask, the selection of chorus and reverb,
// the mode-dependent switch block, and values outside their ranges fed to the page.

#include <QImage>
#include <QLabel>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>

#include "EffectTestKit.h"
#include "PageHarness.h"
#include "effects/EffectConnection.h"
#include "effects/EffectParamSystem.h"
#include "effects/MultiCommonEffect.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace EffectPagesTest
{

using PagesTestSupport::FakePageHost;

// The smallest effect page: it records the selections it is asked for.
class RecordingPage : public EffectSuperClass
{
public:
    using EffectSuperClass::EffectSuperClass;
    // The base implementation is not called, so the selection has to be stored here. Without that,
    // a part change would reapply kEffectSelectNone instead of the last choice.
    void effectSelect(EffectSelect select) override
    {
        asked.push_back(select);
        currentSelect = select;
    }
    std::vector<EffectSelect> asked;
};

// The multi common page counting its update restarts (each closes one outermost update suspension).
class CountingMultiPage : public MultiCommonEffect
{
public:
    using MultiCommonEffect::MultiCommonEffect;
    // Building and initialising the page may already raise the counter, so the tests compare it
    // before and after a call instead of with a fixed number.
    void restartUpdate() override
    {
        ++restarts;
        MultiCommonEffect::restartUpdate();
    }
    // Being virtual, this also counts the calls the page makes itself, as when a switch of effect
    // under a compare lays the mask again.
    void compareMode(bool on) override
    {
        ++compares;
        MultiCommonEffect::compareMode(on);
    }
    int restarts = 0;
    int compares = 0;
};

// Reads the mask's own pixmap and not a rendering of the page, so the half transparency (alpha
// 128) can be compared too. The position is in pixmap pixels.
QColor pixel(QLabel* mask, QPoint at)
{
    return mask->pixmap().toImage().pixelColor(at);
}

// --- the page base
// ------------------------------------------------------------------------------------------

class PageBase : public ::testing::Test
{
protected:
    // The page keeps working with the host and the memory API, so both are members declared before
    // it and outlive it.
    void SetUp() override
    {
        page = std::make_unique<RecordingPage>(&host);
        page->initialize(offline.api);
        PagesTestSupport::settle();
    }
    void TearDown() override { page.reset(); }
    // The address begins with the part as two upper-case hexadecimal digits: part 11 gives
    // 0BkVoiceInsertionParam8/kConnectType, part 3 would give 03.
    void setConnectType(int part, int value)
    {
        EffectTestKit::write(
            offline.api,
            QStringLiteral("%1kVoiceInsertionParam8/kConnectType")
                .arg(QString::number(part, 16).toUpper().rightJustified(2, QLatin1Char('0'))),
            value);
    }
    FakePageHost host;
    EffectTestKit::Offline offline;
    std::unique_ptr<RecordingPage> page;
};

TEST_F(PageBase, APartSwitchShowsTheVocoderImageExactlyWhileItsConnectTypeIsThree)
{
    setConnectType(11, 3);
    EXPECT_TRUE(page->vocoderMarked(11));
    EXPECT_FALSE(page->vocoderMarked(10));
    // A direct call with the value unchanged must leave the mark as it is, so the update follows
    // the stored value and does not toggle.
    page->updateConnectType(11);
    EXPECT_TRUE(page->vocoderMarked(11));
    setConnectType(11, 1);
    EXPECT_FALSE(page->vocoderMarked(11));
    setConnectType(11, 3);
    EXPECT_TRUE(page->vocoderMarked(11));
    // Indexes outside the sixteen parts are ignored.
    page->updateConnectType(-1);
    // 16 is the first index past the last part. Nothing is compared afterwards; the check is that
    // both calls return.
    page->updateConnectType(16);
}

TEST_F(PageBase, TheFirstSelectionAlwaysTakesEffectAndAPartChangeReappliesTheCurrentOne)
{
    EXPECT_EQ(kEffectSelectNone, page->currentSelection());
    // No effect has been chosen yet, and the part change must still ask for a selection, even
    // though that is kEffectSelectNone.
    page->setPart(3);
    ASSERT_EQ(1u, page->asked.size());
    EXPECT_EQ(kEffectSelectNone, page->asked[0]);
    page->effectSelectReverb();
    page->setPart(4);
    // The first part change, the reverb selection and the second part change make three requests,
    // so index 2 is the one reapplied for part 4.
    ASSERT_EQ(3u, page->asked.size());
    EXPECT_EQ(kEffectSelectReverb, page->asked[2]);
    EXPECT_EQ(4, page->connectionDiagram()->currentPart());
    EXPECT_EQ(4, page->currentPart());
}

TEST_F(PageBase, SelectorButtonsAndFocusIntoAColumnSelectItsEffect)
{
    page->selectReverb->click();
    // Calling back() on an empty vector is undefined, so the test stops here if the click asked
    // for nothing.
    ASSERT_FALSE(page->asked.empty());
    EXPECT_EQ(kEffectSelectReverb, page->asked.back());
    // The signal is emitted directly, so the test needs neither a shown page nor real keyboard
    // focus. Both chorus and chorus2 must lead to the chorus.
    emit page->chorus2->hadFocus(true);
    EXPECT_EQ(kEffectSelectChorus, page->asked.back());
    emit page->reverb->hadFocus(true);
    EXPECT_EQ(kEffectSelectReverb, page->asked.back());
    emit page->chorus->hadFocus(true);
    EXPECT_EQ(kEffectSelectChorus, page->asked.back());
}

TEST_F(PageBase, SelectorsAreMovedOntoThePageAtTheirPlaceOnScreen)
{
    // selectChorus lies at (1, 28) in the upper right area at (224, 17).
    EXPECT_EQ(page.get(), page->selectChorus->parentWidget());
    // The offsets add up when the button becomes a child of the page: 224 + 1 = 225 and 17 + 28 =
    // 45.
    EXPECT_EQ(QPoint(225, 45), page->selectChorus->pos());
    EXPECT_EQ(QPoint(225, 152), page->selectReverb->pos());
    ASSERT_EQ(2, page->selectors().size());
    EXPECT_EQ(page->selectChorus, page->selectors()[0]);

    // A hidden button stays hidden; one outside the page stays where it is but joins the list.
    auto* hidden = new COnOffButton(page->chorus, nullptr);
    hidden->move(5, 6);
    hidden->hide();
    page->appendEffectSelector(hidden);
    EXPECT_EQ(page.get(), hidden->parentWidget());
    // The same sum through one more parent: x is 224 + 5 = 229 and y is 17 + 28 + 6 = 51.
    EXPECT_EQ(QPoint(224 + 5, 17 + 28 + 6), hidden->pos());
    EXPECT_TRUE(hidden->isHidden());
    QWidget elsewhere;
    auto* outside = new COnOffButton(&elsewhere, nullptr);
    page->appendEffectSelector(outside);
    EXPECT_EQ(&elsewhere, outside->parentWidget());
    // The two selectors of the page plus the hidden and the outside one.
    EXPECT_EQ(4, page->selectors().size());
    // Once without a button and once without a new parent: both calls must return without touching
    // a null pointer.
    page->selectButtonParentChange(nullptr, page.get());
    page->selectButtonParentChange(outside, nullptr);
}

TEST_F(PageBase, CompareOnPartChangeCompareOffPutsTheSelectorsBackWithInputAgain)
{
    // The kind decides the mask's colour, white for a mixing compare and blue for a voice compare,
    // so it is set before the compare starts.
    host.compareKind = FakePageHost::kMixingCompare;
    // isVisible() is true only if the parents are shown as well, so the checks below need the page
    // on screen.
    page->show();
    page->compareMode(true);
    QLabel* mask = page->compareMaskLabel();
    ASSERT_NE(nullptr, mask);
    EXPECT_TRUE(mask->isVisible());
    EXPECT_EQ(QRect(0, 0, 515, 540), mask->geometry());
    // The selectors become children of the mask, since they would otherwise lie under it. The mask
    // starts at (0, 0) of the page, so their positions stay the same numbers.
    EXPECT_EQ(mask, page->selectChorus->parentWidget());
    EXPECT_EQ(mask, page->selectReverb->parentWidget());
    EXPECT_EQ(QPoint(225, 45), page->selectChorus->pos());
    // Qt hides a widget when its parent changes, so being visible here means it was shown again
    // after the move.
    EXPECT_TRUE(page->selectChorus->isVisible());
    EXPECT_TRUE(PagesTestSupport::nearColour(pixel(mask, QPoint(10, 10)), QColor(255, 255, 255, 128)));
    // The page's input is filtered, the selectors' let through.
    ASSERT_GE(host.keyFilters.size(), 3u);
    // The last three records are what one compare change adds, and their order counts: the page
    // first, then the two selectors as exceptions to it. This is a reference, so later records
    // appear in it too.
    const auto& filters = host.keyFilters;
    EXPECT_EQ(page.get(), filters[filters.size() - 3].widget);
    EXPECT_TRUE(filters[filters.size() - 3].on);
    EXPECT_EQ(page->selectChorus, filters[filters.size() - 2].widget);
    EXPECT_FALSE(filters[filters.size() - 2].on);
    EXPECT_EQ(page->selectReverb, filters.back().widget);
    EXPECT_FALSE(filters.back().on);

    // A part change while comparing lays the mask again: the selectors stay on it, above it.
    host.compareKind = FakePageHost::kVoiceCompare;
    // The kind changed while the mask was up, so the blue pixel below proves the mask was drawn
    // anew and not just kept.
    page->setPart(5);
    EXPECT_EQ(mask, page->selectChorus->parentWidget());
    // Qt keeps child widgets in stacking order with the topmost last, so the selector lies above
    // whatever else the mask holds.
    EXPECT_EQ(page->selectReverb, mask->children().last());
    EXPECT_TRUE(PagesTestSupport::nearColour(pixel(mask, QPoint(10, 10)), QColor(125, 170, 255, 128)));

    page->compareMode(false);
    EXPECT_FALSE(mask->isVisible());
    EXPECT_EQ(page.get(), page->selectChorus->parentWidget());
    EXPECT_EQ(QPoint(225, 45), page->selectChorus->pos());
    EXPECT_TRUE(page->selectChorus->isVisible());
    EXPECT_TRUE(page->selectReverb->isVisible());
    const auto& off = host.keyFilters;
    // Ending the compare again adds three records, with the page's own third from the end, now
    // switched off.
    EXPECT_EQ(page.get(), off[off.size() - 3].widget);
    EXPECT_FALSE(off[off.size() - 3].on);
}

TEST_F(PageBase, AHiddenSelectorStaysHiddenThroughTheCompare)
{
    host.compareKind = FakePageHost::kMixingCompare;
    page->show();
    page->selectReverb->hide();
    page->compareMode(true);
    // Moving a selector to the mask and back involves showing it again, which must not happen to
    // one that was hidden beforehand. isHidden() asks for the widget's own state, whatever its
    // parents show.
    EXPECT_TRUE(page->selectReverb->isHidden());
    page->compareMode(false);
    EXPECT_TRUE(page->selectReverb->isHidden());
    EXPECT_FALSE(page->selectChorus->isHidden());
}

// --- the multi common effect page
// -----------------------------------------------------------------------------

class MultiPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page = std::make_unique<CountingMultiPage>(&host);
        page->initialize(offline.api);
        PagesTestSupport::settle();
    }
    void TearDown() override { page.reset(); }
    FakePageHost host;
    EffectTestKit::Offline offline;
    std::unique_ptr<CountingMultiPage> page;
};

TEST_F(MultiPage, TheReverbShowsItsPanelOnceAndASecondCallDoesNothing)
{
    // Initialising has already selected the chorus. Image 1 is the selected look of a selector and
    // image 0 the plain one.
    EXPECT_EQ(kEffectSelectChorus, page->currentSelection());
    EXPECT_EQ(page->chorusParam(), page->stackEffectParam->currentWidget());
    EXPECT_EQ(1, page->selectChorus->currentImage());
    EXPECT_EQ(0, page->selectReverb->currentImage());

    const int restarts = page->restarts;
    page->effectSelect(kEffectSelectReverb);
    EXPECT_EQ(kEffectSelectReverb, page->currentSelection());
    EXPECT_EQ(page->reverbParam(), page->stackEffectParam->currentWidget());
    EXPECT_EQ(0, page->selectChorus->currentImage());
    EXPECT_EQ(1, page->selectReverb->currentImage());
    EXPECT_FALSE(page->stackEffectParam->isHidden());
    // The whole switch runs inside one outermost suspension, so the restart is counted once.
    EXPECT_EQ(restarts + 1, page->restarts);

    page->effectSelect(kEffectSelectReverb);
    // An unchanged count means the repeated selection returned before suspending updates at all.
    EXPECT_EQ(restarts + 1, page->restarts);
    EXPECT_EQ(page->reverbParam(), page->stackEffectParam->currentWidget());
}

TEST_F(MultiPage, InsertionAndVocoderSelectionsAreStoredAndChangeNothingShown)
{
    page->effectSelect(kEffectSelectReverb);
    // The reverb is put on show first, so a selection that wrongly fell back to the chorus would
    // be noticed.
    for (EffectSelect select : {kEffectSelectA, kEffectSelectB, kEffectSelectVocoder, kEffectSelectNone})
    {
        page->effectSelect(select);
        EXPECT_EQ(select, page->currentSelection());
        EXPECT_EQ(page->reverbParam(), page->stackEffectParam->currentWidget());
        EXPECT_EQ(0, page->selectChorus->currentImage());
        EXPECT_EQ(1, page->selectReverb->currentImage());
        EXPECT_FALSE(page->stackEffectParam->isHidden());
    }
    // The stored selection is now kEffectSelectNone while the reverb panel is still up, so this is
    // no repeat for the page and must leave the panel in place. The chorus must then still be
    // reachable.
    page->effectSelect(kEffectSelectReverb);
    EXPECT_EQ(page->reverbParam(), page->stackEffectParam->currentWidget());
    page->effectSelect(kEffectSelectChorus);
    EXPECT_EQ(page->chorusParam(), page->stackEffectParam->currentWidget());
    EXPECT_EQ(1, page->selectChorus->currentImage());
}

TEST_F(MultiPage, UnderACompareASwitchLaysTheMaskAgainWithBothSelectorsUsableAbove)
{
    const struct
    {
        int kind;
        QColor colour;
    } cases[] = {{FakePageHost::kMixingCompare, QColor(255, 255, 255, 128)},
                 {FakePageHost::kVoiceCompare, QColor(125, 170, 255, 128)}};
    // The rounds switch in opposite directions: the first goes from chorus to reverb, the second
    // from reverb back to chorus.
    for (const auto& c : cases)
    {
        host.compareKind = c.kind;
        page->compareMode(true);
        // Taken after the compare was switched on, so the one extra call counted below comes from
        // effectSelect itself.
        const int compares = page->compares;
        page->effectSelect(page->currentSelection() == kEffectSelectChorus ? kEffectSelectReverb
                                                                           : kEffectSelectChorus);
        EXPECT_EQ(compares + 1, page->compares);
        QLabel* mask = page->compareMaskLabel();
        // The page is never shown in this test, so isVisible() would be false in any case;
        // isHidden() still tells whether the mask was hidden.
        EXPECT_FALSE(mask->isHidden());
        EXPECT_TRUE(PagesTestSupport::nearColour(pixel(mask, QPoint(300, 400)), c.colour)) << c.kind;
        EXPECT_EQ(mask, page->selectChorus->parentWidget());
        EXPECT_EQ(mask, page->selectReverb->parentWidget());
        EXPECT_FALSE(host.keyFilters.back().on);
        EXPECT_EQ(page->selectReverb, host.keyFilters.back().widget);
        page->compareMode(false);
    }
    // Without a compare no mask work is done.
    const int compares = page->compares;
    // The second round ended on the chorus, so both calls are real switches and not repeats that
    // would return early.
    page->effectSelect(kEffectSelectReverb);
    page->effectSelect(kEffectSelectChorus);
    EXPECT_EQ(compares, page->compares);
}

TEST_F(MultiPage, ThePartControlsAreGoneOrHiddenAndSetPartChangesNothing)
{
    // These controls no longer exist on this page, so code shared with the part pages must check
    // the pointers before using them.
    EXPECT_EQ(nullptr, page->drumEffectBackground);
    EXPECT_EQ(nullptr, page->dialInsChorusSend);
    EXPECT_EQ(nullptr, page->textInsChorusSend);
    EXPECT_EQ(nullptr, page->dialInsReverbSend);
    EXPECT_EQ(nullptr, page->textInsReverbSend);
    // Looks through the widget tree by object name, so a dial whose pointer was cleared but which
    // still lives on the page would be found.
    EXPECT_TRUE(page->findChildren<CPopupDial*>(QStringLiteral("dialInsChorusSend")).isEmpty());
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{page->insertionEffectSwCurrent, page->dialChorusSend,
                                         page->textChorusSend, page->dialReverbSend, page->textReverbSend})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();

    // The counts of bindings and restarts are noted first, so the test also catches a part change
    // that rebinds controls without altering the current part.
    const size_t bindings = offline.api->bindings.size();
    const int restarts = page->restarts;
    page->setPart(7);
    EXPECT_EQ(0, page->currentPart());
    EXPECT_EQ(bindings, offline.api->bindings.size());
    EXPECT_EQ(restarts, page->restarts);
    EXPECT_EQ(EffectConnection::kTypeMultiCommon, page->connectionDiagram()->currentType());
}

TEST_F(MultiPage, TheSwitchBlockShowsInMultiModeOnly)
{
    EffectTestKit::write(offline.api, QStringLiteral("00kEditorState/kMode"), 0);
    EXPECT_TRUE(page->isVoiceMode());
    EXPECT_TRUE(page->insertionEffectSwBackground->isHidden());
    // Mode 0 is the voice mode and 5 is one of the others. The block comes back, but the current
    // part's switch and the chorus send inside the page must stay hidden.
    EffectTestKit::write(offline.api, QStringLiteral("00kEditorState/kMode"), 5);
    EXPECT_FALSE(page->isVoiceMode());
    EXPECT_FALSE(page->insertionEffectSwBackground->isHidden());
    EXPECT_TRUE(page->insertionEffectSwCurrent->isHidden());
    EXPECT_TRUE(page->dialChorusSend->isHidden());
}

TEST_F(MultiPage, TheCurrentPartsSwitchWritesNothing)
{
    // Resolved once, so the stored value can be read straight from the memory, independent of any
    // widget.
    const PageKit::Resolved at =
        PageKit::resolve(offline.api, QStringLiteral("FEkMultiPartParam8/kInsertionSwitch"), 0, 0);
    ASSERT_TRUE(at.ok());
    // Bound to part 1 as a part page would bind it, each switch toggled: only the base page's writes.
    RecordingPage plain(&host);
    // A plain page of the base class serves as the control: it shows that toggling the switch does
    // write in this set-up, so silence from the multi page means something.
    plain.initialize(offline.api);
    for (EffectSuperClass* on : std::initializer_list<EffectSuperClass*>{page.get(), &plain})
    {
        offline.api->MAPI_assignServerPart(on->insertionEffectSwCurrent, 0);
        PagesTestSupport::settle();
        // Qt ignores toggle() on a button that is not checkable.
        on->insertionEffectSwCurrent->setCheckable(true);
        const int before = offline.api->read(at.element, at.param, at.channel);
        on->insertionEffectSwCurrent->toggle();
        PagesTestSupport::settle();
        // For the multi page the value must be the same before and after; for the plain page it
        // must differ.
        EXPECT_EQ(on == page.get(), before == offline.api->read(at.element, at.param, at.channel));
    }
}

TEST_F(MultiPage, ThePanelsKeepTheirMultiPicturesInVoiceMode)
{
    // A pixmap's cache key changes when its contents are replaced, so equal keys mean the same
    // picture without comparing pixels.
    const qint64 chorusPicture = page->chorusParam()->effectParamBackground->backgroundPixmap().cacheKey();
    EffectTestKit::write(offline.api, QStringLiteral("00kEditorState/kMode"), 0);
    EXPECT_EQ(chorusPicture, page->chorusParam()->effectParamBackground->backgroundPixmap().cacheKey());
}

TEST_F(MultiPage, DiagramValuesOutsideTheirRangesFromTheDialsAreIgnored)
{
    EffectConnection* diagram = page->connectionDiagram();
    // A valid value sent through the memory first shows that the diagram follows the dial, so the
    // unchanged 90 below means the bad value was refused.
    EffectTestKit::write(offline.api, QStringLiteral("00kMultiChorusParam8/kReturn"), 90);
    EXPECT_EQ(90, diagram->chorusReturnLevel());
    const int pan = diagram->reverbPanValue();
    // Emitting the dial's signal directly bypasses the limits that the memory or the dial might
    // apply. 128 and -1 lie one step beyond either end of 0 to 127.
    emit page->dialChorusReturn->memoryAPIValueChange(128);
    emit page->dialReverbPan->memoryAPIValueChange(-1);
    EXPECT_EQ(90, diagram->chorusReturnLevel());
    EXPECT_EQ(pan, diagram->reverbPanValue());
}

} // namespace EffectPagesTest

namespace EffectPagesTest
{

TEST_F(MultiPage, APageDestroyedWithATypeListOpenGoesCleanly)
{
    page->show();
    // The slot is called by name, and the assertion fails if Qt finds no such slot, so a renamed
    // one cannot go unnoticed.
    ASSERT_TRUE(QMetaObject::invokeMethod(page->reverbType, "openConfirm"));
    ASSERT_TRUE(QMetaObject::invokeMethod(page->chorusParam()->effectType, "openConfirm"));
    // Confirms that both lists, one on the page and one in the chorus panel, are open when the
    // page goes; otherwise the test would prove nothing.
    EXPECT_TRUE(page->reverbType->isOpen());
    EXPECT_TRUE(page->chorusParam()->effectType->isOpen());
    // Destroyed here with the lists still open. The reset in TearDown then finds an empty pointer
    // and does nothing.
    page.reset();
}

} // namespace EffectPagesTest
