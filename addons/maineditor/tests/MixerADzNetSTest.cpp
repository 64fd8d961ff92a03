// The small audio-input mixer and its strip in the main window: the forms, the binding of the strip to the
// audio-input part, the selection with what the window hears of it, the layouts, the voice-mode backgrounds,
// the mixing-compare mask with the input it blocks, the edit marks and the strip's context menu.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>

#include <cstdlib>
#include <memory>

#include "MainEditorTestSupport.h"
#include "MixerTestSupport.h"
#include "PagesTestSupport.h"
#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "mixer/MixerADzNetS.h"
#include "mixer/MixerPartSelect.h"
#include "widgets/Express.h"
#include "widgets/Fader.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"

namespace MixerADzNetSTest
{

using MixerTestSupport::clickTarget;
using MixerTestSupport::KeyProbe;
using MixerTestSupport::near;
using MixerTestSupport::PaintCounter;
using MixerTestSupport::showsImage;

using MainEditorTesting::param;
using MainEditorTesting::setParam;
using PagesTestSupport::settle;

// The rectangle of a form object in its parent, whether it is a widget or a windowless element.
QRect geometryOf(const QObject* form, const char* name)
{
    const QObject* object = form->findChild<QObject*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    if (!object)
        for (const QObject* child : form->children())
            if (const QObject* nested = child->findChild<QObject*>(QString::fromLatin1(name)))
                object = nested;
    if (const auto* widget = qobject_cast<const QWidget*>(object))
        return widget->geometry();
    if (const auto* element = qobject_cast<const CExpress*>(object))
        return element->geometry();
    return QRect();
}

// The backgrounds and highlights that layouts and selection switch, shown (true) or hidden.
struct Looks
{
    bool backgroundOP, backgroundS, selectOP, selectS, stripSelectOP, stripSelectS;
    bool operator==(const Looks&) const = default;
};

Looks looksOf(const MixerADzNetS& mixer)
{
    const MixerADzNetSBar* strip = mixer.strip();
    return {!mixer.backgroundOP->isHidden(), !mixer.backgroundS->isHidden(), !mixer.selectOP->isHidden(),
            !mixer.selectS->isHidden(),      !strip->selectOP->isHidden(),   !strip->selectS->isHidden()};
}

void PrintTo(const Looks& looks, std::ostream* out)
{
    *out << "backgroundOP " << looks.backgroundOP << ", backgroundS " << looks.backgroundS << ", selectOP "
         << looks.selectOP << ", selectS " << looks.selectS << ", strip selectOP " << looks.stripSelectOP
         << ", strip selectS " << looks.stripSelectS;
}

class MixerADzNetSTest : public MixerTestSupport::MadeWindowTest<false>
{
};

TEST_F(MixerADzNetSTest, TheFormsHaveThePartsGeometryImagesAddressesAndFontAndStartNarrowWithNothingSelected)
{
    MixerADzNetS mixer(nullptr, window.get());
    MixerADzNetSBar* strip = mixer.strip();
    EXPECT_EQ(QSize(805, 522), mixer.size());
    EXPECT_EQ(QStringLiteral("Ferrule font 8"), mixer.font().family());
    EXPECT_EQ(6, mixer.font().pointSize());
    EXPECT_EQ(QFont::Normal, mixer.font().weight());
    EXPECT_EQ(QStringLiteral("Ferrule font 7 Bold"), strip->dialPan->font().family());
    EXPECT_EQ(5, strip->dialPan->font().pointSize());

    const struct
    {
        const QObject* form;
        const char* name;
        QRect rect;
    } rows[] = {
        {&mixer, "backgroundOP", {0, 0, 805, 522}},
        {&mixer, "backgroundS", {0, 0, 290, 522}},
        {&mixer, "frameMultiCommon", {2, 18, 801, 27}},
        {&mixer, "selectOP", {0, 0, 801, 27}},
        {&mixer, "selectS", {0, 0, 286, 27}},
        {&mixer, "sliderLevel", {201, 8, 54, 15}},
        {&mixer, "textLevel", {252, 11, 25, 10}},
        {&mixer, "selectPart", {0, 507, 147, 15}},
        {&mixer, "MixerADzNetSBar", {2, 70, 801, 27}},
        {strip, "selectOP", {0, 0, 801, 27}},
        {strip, "selectS", {0, 0, 286, 27}},
        {strip, "dialPan", {173, 2, 23, 23}},
        {strip, "sliderLevel", {201, 8, 54, 15}},
        {strip, "textLevel", {252, 11, 25, 10}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.rect, geometryOf(row.form, row.name)) << row.name;
    EXPECT_EQ(Qt::ClickFocus, strip->focusPolicy());

    EXPECT_TRUE(showsImage(mixer.backgroundOP, ":/img/mixer/frul_bak_adznet_mix_op.png"));
    EXPECT_TRUE(showsImage(mixer.backgroundS, ":/img/mixer/frul_bak_adznet_mix_s.png"));
    EXPECT_TRUE(showsImage(mixer.selectOP, ":/img/mixer/frul_bar_voi_mas_on_op.png"));
    EXPECT_TRUE(showsImage(strip->selectS, ":/img/mixer/frul_bar_adznet_on_s.png"));
    EXPECT_EQ(QStringLiteral("00kSystemParam8/kMasterVolume"), mixer.sliderLevel->namedAddress());
    EXPECT_EQ(QStringLiteral("00kSystemParam8/kMasterVolume"), mixer.textLevel->namedAddress());
    EXPECT_EQ(QStringLiteral("FEkMultiAudioInputPartParam8/kPan"), strip->dialPan->namedAddress());
    EXPECT_EQ(QStringLiteral("FEkMultiAudioInputPartParam8/kVolume"), strip->sliderLevel->namedAddress());
    EXPECT_EQ(QStringLiteral("FEkMultiAudioInputPartParam8/kVolume"), strip->textLevel->namedAddress());
    EXPECT_FALSE(mixer.selectPart->isCheckable());

    EXPECT_EQ((Looks{false, true, false, false, false, false}), looksOf(mixer));
    EXPECT_TRUE(mixer.compareMaskLabel()->isHidden());
    EXPECT_EQ(0, strip->part());
    EXPECT_EQ(0, strip->property("partNumber").toInt());
    CMixerPartSelect* common = mixer.commonSelectButton();
    CMixerPartSelect* adznet = mixer.adSelectButton();
    EXPECT_EQ(QRect(3, 24, 26, 20), common->geometry());
    EXPECT_EQ(QRect(3, 76, 48, 20), adznet->geometry());
    EXPECT_EQ(QStringLiteral("G"), common->label());
    EXPECT_EQ(QStringLiteral("AD"), adznet->label());
    EXPECT_FALSE(common->isChecked());
    EXPECT_FALSE(adznet->isChecked());
    EXPECT_EQ(strip, adznet->clickZone()->parentWidget());
    // "AD" never shows a mark: it has no mark image, whatever its flag.
    EXPECT_TRUE(common->hasEditFlagImage());
    EXPECT_FALSE(adznet->hasEditFlagImage());
}

TEST_F(MixerADzNetSTest, InitialiseBindsTheStripToTheAudioInputPartAndTheCommonMarkToTheEditFlag)
{
    PagesTestSupport::SpyHolder spy;
    QObject owner;
    CSimpleNotifier* flag =
        CSimpleNotifier::Create(*spy.api, &owner, QStringLiteral("00kEditFlag/kAll"), 0, nullptr);
    spy.api->write(flag->element, flag->param, 0, 1);

    MixerADzNetS mixer(nullptr, window.get());
    mixer.initialize(spy.api);
    EXPECT_EQ(spy.api, mixer.memapi());
    ASSERT_EQ(1u, spy.api->bindings.size());
    EXPECT_EQ(mixer.strip(), spy.api->bindings[0].root);
    EXPECT_EQ(0, spy.api->bindings[0].part);
    EXPECT_TRUE(mixer.strip()->dialPan->memAPIReady());
    EXPECT_EQ(0, mixer.strip()->dialPan->channel);
    EXPECT_TRUE(mixer.commonSelectButton()->editFlag());

    spy.api->write(flag->element, flag->param, 0, 0);
    EXPECT_FALSE(mixer.commonSelectButton()->editFlag());
}

TEST_F(MixerADzNetSTest, LayoutSwitchesSwapTheBackgroundAndTheHighlightOfTheSelectedRowOnly)
{
    MixerADzNetS mixer(nullptr, window.get());
    mixer.show();
    settle();
    PaintCounter counter(&mixer);

    // The current layout again: nothing, not even a repaint.
    mixer.stretch(false);
    EXPECT_EQ(0, counter.paints);
    EXPECT_EQ((Looks{false, true, false, false, false, false}), looksOf(mixer));

    enum Select
    {
        None,
        Common,
        AudioInputPart
    };
    const struct
    {
        const char* step;
        Select select;
        bool wide;
        Looks looks;
    } steps[] = {
        {"wide, nothing selected", None, true, {true, false, false, false, false, false}},
        {"common while wide", Common, true, {true, false, true, false, false, false}},
        {"common to narrow", None, false, {false, true, false, true, false, false}},
        {"audio-input part while narrow", AudioInputPart, false, {false, true, false, false, false, true}},
        {"audio-input part to wide", None, true, {true, false, false, false, true, false}},
    };
    for (const auto& step : steps)
    {
        if (step.select == Common)
            mixer.setMultiCommon();
        else if (step.select == AudioInputPart)
            mixer.setPart(0);
        mixer.stretch(step.wide);
        EXPECT_EQ(step.looks, looksOf(mixer)) << step.step;
    }
    EXPECT_TRUE(mixer.strip()->isStretched());
    EXPECT_TRUE(mixer.strip()->isSelected());
}

TEST_F(MixerADzNetSTest, OnlyIndexZeroSelectsTheAudioInputPart)
{
    MixerADzNetS mixer(nullptr, window.get());
    mixer.setMultiCommon();
    const Looks before = looksOf(mixer);
    for (int part : {1, -1, 16})
    {
        mixer.setPart(part);
        EXPECT_TRUE(mixer.commonSelectButton()->isChecked()) << part;
        EXPECT_FALSE(mixer.adSelectButton()->isChecked()) << part;
        EXPECT_EQ(before, looksOf(mixer)) << part;
    }
    mixer.setPart(0);
    EXPECT_TRUE(mixer.adSelectButton()->isChecked());
    EXPECT_FALSE(mixer.commonSelectButton()->isChecked());
    EXPECT_EQ((Looks{false, true, false, false, false, true}), looksOf(mixer));
}

TEST_F(MixerADzNetSTest, PressingASelectButtonSelectsItsRowInTheWindowAndNoButtonCallsNothing)
{
    MixerADzNetS mixer(nullptr, window.get());
    const int area = window->getSelectedEditArea();
    const int partBar = param(220, 7);
    const int adBar = param(220, 8);
    mixer.partSelect();
    EXPECT_EQ(area, window->getSelectedEditArea());
    EXPECT_EQ(partBar, param(220, 7));
    EXPECT_EQ(adBar, param(220, 8));
    EXPECT_EQ((Looks{false, true, false, false, false, false}), looksOf(mixer));

    window->selectADzNetTab();
    window->selectMultiCommon(true);
    ASSERT_EQ(0, window->getSelectedEditArea());
    mixer.adSelectButton()->click();
    EXPECT_EQ(2, window->getSelectedEditArea());
    EXPECT_EQ(0, window->getSelectedADPart());
    EXPECT_TRUE(mixer.strip()->isSelected());
    mixer.commonSelectButton()->click();
    EXPECT_EQ(0, window->getSelectedEditArea());
    EXPECT_FALSE(mixer.strip()->isSelected());
    EXPECT_FALSE(mixer.selectS->isHidden());
    // A click on the empty part of the strip goes through the strip's click zone.
    mixer.adSelectButton()->clickZone()->click();
    EXPECT_EQ(2, window->getSelectedEditArea());

    mixer.setFocusSelect();
    EXPECT_EQ(mixer.adSelectButton(), mixer.focusWidget());

    // The window's own audio-input mixer leads back to the part mixers from its bottom row.
    window->adMixerS()->selectPart->click();
    EXPECT_EQ(1, window->getMixerTab());
}

TEST_F(MixerADzNetSTest, VoiceModeSwapsBothBackgroundsSoALaterLayoutSwitchShowsTheVoiceVariant)
{
    MixerADzNetS mixer(nullptr, window.get());
    mixer.voiceMode(true);
    EXPECT_TRUE(mixer.isVoiceMode());
    EXPECT_TRUE(showsImage(mixer.backgroundS, ":/img/mixer/frul_bak_voi_adznet_mix_s.png"));
    mixer.stretch(true);
    EXPECT_FALSE(mixer.backgroundOP->isHidden());
    EXPECT_TRUE(showsImage(mixer.backgroundOP, ":/img/mixer/frul_bak_voi_adznet_mix_op.png"));
    // The strip keeps its images.
    EXPECT_TRUE(showsImage(mixer.strip()->selectOP, ":/img/mixer/frul_bar_adznet_on_op.png"));
    mixer.voiceMode(false);
    EXPECT_TRUE(showsImage(mixer.backgroundOP, ":/img/mixer/frul_bak_adznet_mix_op.png"));
    EXPECT_TRUE(showsImage(mixer.backgroundS, ":/img/mixer/frul_bak_adznet_mix_s.png"));
}

TEST_F(MixerADzNetSTest, TheMixingCompareMasksAllButTheBottomRowAndExemptsNoButton)
{
    MixerADzNetS mixer(nullptr, window.get());
    mixer.initialize(&MainEditorTesting::memoryApi());
    mixer.setPart(0);
    CMixerPartSelect* common = mixer.commonSelectButton();
    CMixerPartSelect* adznet = mixer.adSelectButton();
    QLabel* mask = mixer.compareMaskLabel();
    KeyProbe adKeys(adznet);
    KeyProbe dialKeys(mixer.strip()->dialPan);
    KeyProbe bottomKeys(mixer.selectPart);

    mixer.multiCompareMode(true);
    EXPECT_FALSE(mask->isHidden());
    EXPECT_EQ(QRect(0, 0, 805, 507), mask->geometry());
    EXPECT_TRUE(near(QColor(255, 255, 255, 128), mask->pixmap().toImage().pixelColor(400, 300)));
    EXPECT_TRUE(common->inCompareMode());
    EXPECT_TRUE(adznet->inCompareMode());
    // The buttons are drawn above the mask and take clicks; their keys are blocked with the rest.
    EXPECT_EQ(common, clickTarget(mixer, common));
    EXPECT_EQ(adznet, clickTarget(mixer, adznet));
    EXPECT_EQ(mask, clickTarget(mixer, mixer.strip()->dialPan));
    EXPECT_EQ(mixer.selectPart, clickTarget(mixer, mixer.selectPart));
    EXPECT_FALSE(adKeys.reaches());
    EXPECT_FALSE(dialKeys.reaches());
    EXPECT_TRUE(bottomKeys.reaches());

    mixer.multiCompareMode(false);
    EXPECT_TRUE(mask->isHidden());
    EXPECT_FALSE(common->inCompareMode());
    EXPECT_FALSE(adznet->inCompareMode());
    EXPECT_EQ(mixer.strip()->dialPan, clickTarget(mixer, mixer.strip()->dialPan));
    EXPECT_TRUE(adKeys.reaches());
    EXPECT_TRUE(dialKeys.reaches());
}

TEST_F(MixerADzNetSTest, ARightClickOnTheStripSelectsTheAudioInputPartOnlyOnItsTab)
{
    MixerADzNetS* mixer = window->adMixerS();
    int menus = 0;
    CEventFilter::setMenuRunner([&menus](QMenu*, const QPoint&) { ++menus; });

    // On the part tab the strip's menu selects nothing.
    window->selectMultiCommon(true);
    QContextMenuEvent onPartTab(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QCoreApplication::sendEvent(mixer->strip()->sliderLevel, &onPartTab);
    EXPECT_EQ(0, window->getSelectedEditArea());

    window->selectADzNetTab();
    window->selectMultiCommon(true);
    ASSERT_EQ(0, window->getSelectedEditArea());
    QContextMenuEvent onStrip(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QCoreApplication::sendEvent(mixer->strip()->sliderLevel, &onStrip);
    EXPECT_EQ(2, window->getSelectedEditArea());
    EXPECT_TRUE(mixer->adSelectButton()->isChecked());

    // In the common row the menu selects the common area.
    QContextMenuEvent onCommon(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QCoreApplication::sendEvent(mixer->sliderLevel, &onCommon);
    EXPECT_EQ(0, window->getSelectedEditArea());
    EXPECT_TRUE(mixer->commonSelectButton()->isChecked());
    EXPECT_EQ(3, menus);
    CEventFilter::setMenuRunner(nullptr);
}

} // namespace MixerADzNetSTest
