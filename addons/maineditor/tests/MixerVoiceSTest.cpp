// The small voice mixer in the main window: its form, the voice display with its info text, the layouts and
// its context menus (what both voice mixers do alike is checked in MixerVoiceFamilyTest.cpp).
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>

#include <memory>

#include "MainEditorTestSupport.h"
#include "MixerTestSupport.h"
#include "PagesTestSupport.h"
#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "mixer/MixerPartSelect.h"
#include "mixer/MixerVoiceS.h"
#include "widgets/Express.h"
#include "widgets/Fader.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"

namespace MixerVoiceSTest
{

using MixerTestSupport::PaintCounter;
using MixerTestSupport::resolve;

using MainEditorTesting::setParam;
using PagesTestSupport::settle;

// The rectangle of a form object in its parent, whether it is a widget or a windowless element.
QRect geometryOf(const QObject* form, const char* name)
{
    // findChild() searches all levels, so objects inside the two frames are found by name alone.
    // The rectangle returned is still relative to the direct parent, as in the table of the form
    // test.
    const QObject* object = form->findChild<QObject*>(QString::fromLatin1(name));
    // A failed cast gives null, also when the object itself was not found, so each attempt simply
    // falls through to the next.
    if (const auto* widget = qobject_cast<const QWidget*>(object))
        return widget->geometry();
    if (const auto* element = qobject_cast<const CExpress*>(object))
        return element->geometry();
    // An unknown name ends here with an empty rectangle. No row of the table expects one, so a
    // renamed object fails the comparison instead of crashing.
    return QRect();
}

// The five bars and backgrounds that the layouts and the selection switch, shown (true) or hidden.
struct Looks
{
    // Filled by position in looksOf() and in the expected values, so a change of order has to be
    // made in all of them. In each pair the OP member belongs to the wide layout and the S member
    // to the narrow one.
    bool backgroundOP, backgroundS, selectMultiOP, selectMultiS, selectVoiceOP, selectVoiceS;
    bool operator==(const Looks&) const = default;
};

Looks looksOf(const MixerVoiceS& mixer)
{
    return {!mixer.backgroundOP->isHidden(),  !mixer.backgroundS->isHidden(),
            !mixer.selectMultiOP->isHidden(), !mixer.selectMultiS->isHidden(),
            !mixer.selectVoiceOP->isHidden(), !mixer.selectVoiceS->isHidden()};
}

// GoogleTest picks this up by the namespace of Looks, so a failed comparison names each bar with 1
// or 0.
void PrintTo(const Looks& looks, std::ostream* out)
{
    *out << "backgroundOP " << looks.backgroundOP << ", backgroundS " << looks.backgroundS
         << ", selectMultiOP " << looks.selectMultiOP << ", selectMultiS " << looks.selectMultiS
         << ", selectVoiceOP " << looks.selectVoiceOP << ", selectVoiceS " << looks.selectVoiceS;
}

class MixerVoiceSTest : public MixerTestSupport::MadeWindowTest<true>
{
};

TEST_F(MixerVoiceSTest, TheFormHasThePartsGeometryAddressesAndFontAndStartsNarrowWithNoRowSelected)
{
    MixerVoiceS mixer(nullptr, window.get());
    // The form keeps its full size although it starts narrow; only the background, 290 wide, and
    // the bar, 286 wide, are the small ones.
    EXPECT_EQ(QSize(805, 522), mixer.size());
    EXPECT_EQ(QStringLiteral("Ferrule font 8"), mixer.font().family());
    EXPECT_EQ(6, mixer.font().pointSize());
    EXPECT_EQ(QFont::Normal, mixer.font().weight());
    EXPECT_FALSE(mixer.font().italic() || mixer.font().underline() || mixer.font().strikeOut());
    // The pan dial sets a font of its own and does not inherit the one checked above.
    EXPECT_EQ(QStringLiteral("Ferrule font 7 Bold"), mixer.dialVoicePan->font().family());
    EXPECT_EQ(5, mixer.dialVoicePan->font().pointSize());

    // Both level sliders stand at 201, 8 and both level texts at 252, 11, each within its own
    // frame, so the rows line up. The texts end at 252 + 25 = 277, inside the narrow bar's 286.
    const struct
    {
        const char* name;
        QRect rect;
    } rows[] = {
        {"backgroundOP", {0, 0, 805, 522}},     {"backgroundS", {0, 0, 290, 522}},
        {"frameMultiCommon", {2, 18, 801, 27}}, {"selectMultiOP", {0, 0, 801, 27}},
        {"selectMultiS", {0, 0, 286, 27}},      {"sliderMultiLevel", {201, 8, 54, 15}},
        {"textMultiLevel", {252, 11, 25, 10}},  {"frameVoicePart", {2, 70, 801, 27}},
        {"selectVoiceOP", {0, 0, 801, 27}},     {"selectVoiceS", {0, 0, 286, 27}},
        {"openVoiceLibrary", {71, 10, 95, 11}}, {"labelCategory", {82, 11, 16, 10}},
        {"labelVoiceName", {103, 11, 59, 10}},  {"labelVoiceLibrary", {71, 10, 95, 11}},
        {"dialVoicePan", {173, 2, 23, 23}},     {"sliderVoiceLevel", {201, 8, 54, 15}},
        {"textVoiceLevel", {252, 11, 25, 10}},  {"selectADzNet", {147, 507, 658, 15}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.rect, geometryOf(&mixer, row.name)) << row.name;

    // Slider and text of a level carry the same address, so both work on one parameter. The same
    // holds for the part volume below.
    EXPECT_EQ(QStringLiteral("00kSystemParam8/kMasterVolume"), mixer.sliderMultiLevel->namedAddress());
    EXPECT_EQ(QStringLiteral("00kSystemParam8/kMasterVolume"), mixer.textMultiLevel->namedAddress());
    EXPECT_EQ(QStringLiteral("00kMultiPartParam8/kPan"), mixer.dialVoicePan->namedAddress());
    EXPECT_EQ(QStringLiteral("00kMultiPartParam8/kVolume"), mixer.sliderVoiceLevel->namedAddress());
    EXPECT_EQ(QStringLiteral("00kMultiPartParam8/kVolume"), mixer.textVoiceLevel->namedAddress());
    // A printf format without decimals, so the level reads as a whole number.
    EXPECT_EQ(QStringLiteral("%.0f"), mixer.textVoiceLevel->formatLabel());
    EXPECT_EQ(QColor(255, 153, 0), mixer.textVoiceLevel->foregroundColor());
    EXPECT_EQ(Qt::AlignHCenter | Qt::AlignVCenter, mixer.textVoiceLevel->alignment());
    EXPECT_EQ(QColor(255, 255, 255), mixer.labelVoiceName->foregroundColor());
    EXPECT_EQ(Qt::AlignLeft | Qt::AlignVCenter, mixer.labelVoiceName->alignment());
    EXPECT_FALSE(mixer.selectADzNet->isCheckable());

    // Narrow, the narrow common bar, no library marker, no mask, and neither button on.
    EXPECT_EQ((Looks{false, true, false, true, false, false}), looksOf(mixer));
    EXPECT_TRUE(mixer.openVoiceLibrary->isHidden());
    EXPECT_TRUE(mixer.compareMaskLabel()->isHidden());
    // The common bar is on while neither button is checked. The layout test below depends on this
    // starting point for its case without a selected row.
    CMixerPartSelect* common = mixer.commonSelectButton();
    CMixerPartSelect* voice = mixer.voiceSelectButton();
    EXPECT_EQ(QRect(3, 24, 26, 20), common->geometry());
    EXPECT_EQ(QRect(3, 76, 26, 20), voice->geometry());
    EXPECT_EQ(QStringLiteral("G"), common->label());
    EXPECT_EQ(QStringLiteral("V"), voice->label());
    EXPECT_FALSE(common->isChecked());
    EXPECT_FALSE(voice->isChecked());
    // The click zone is a child of the voice row and not of the button, so its coordinates count
    // from that row.
    EXPECT_EQ(mixer.frameVoicePart, voice->clickZone()->parentWidget());
}

TEST_F(MixerVoiceSTest, TheVoiceDisplayAndItsInfoTextFollowTheVoiceOfPartZero)
{
    PagesTestSupport::SpyHolder spy;
    R7QIMemAPI& api = *spy.api;
    const auto category = resolve(api, "00kVoiceCommonParam8/kVoiceCategory1Main");
    const auto msb = resolve(api, "00kMultiPartVoice/kBankSelectMsb");
    const auto lsb = resolve(api, "00kMultiPartVoice/kBankSelectLsb");
    const auto program = resolve(api, "00kMultiPartVoice/kProgramNumber");
    const auto name = resolve(api, "00kVoiceCommon/kName");
    // Texts of the test's own for the program number and the voice name.
    spy.api->write(program.element, program.param, 0, 4);
    // The number text and the name are planted by value: 4 gives "005", and the name gets "Grand"
    // for whatever value it holds now. Both must be in place before initialize(), after which the
    // labels are compared.
    spy.api->displays.insert({program.element, program.param, 4}, QStringLiteral("005"));
    const int nameValue = spy.api->read(name.element, name.param, 0);
    spy.api->displays.insert({name.element, name.param, nameValue}, QStringLiteral("Grand"));
    // Bank select 63 / 0 is the first preset bank.
    spy.api->write(msb.element, msb.param, 0, 63);
    spy.api->write(lsb.element, lsb.param, 0, 0);
    spy.api->write(category.element, category.param, 0, 18);

    MixerVoiceS mixer(nullptr, window.get());
    mixer.initialize(spy.api);
    // Asked for once only. The later checks read the same info label after further writes, so they
    // also show that the window keeps the text up to date by itself.
    window->showInfoParam(mixer.labelVoiceLibrary);
    // A category above 17 has no short name; the info text carries what the memory API names it.
    EXPECT_EQ(QStringLiteral("--"), mixer.labelCategory->text());
    EXPECT_EQ(QStringLiteral("Grand"), mixer.labelVoiceName->text());
    EXPECT_EQ(QStringLiteral("Voice\n  No Assign\n  Normal Preset 1 : 005\n  Grand\nCtrl+L"),
              window->infoLabel()->text());

    // Bank values that name no bank leave the bank name empty; the next program number follows. (The part
    // takes the voice the new numbers name, so category and name may change with them.)
    spy.api->displays.insert({program.element, program.param, 9}, QStringLiteral("010"));
    // The text for value 9 was added first, so it is already there when this write is announced.
    spy.api->write(program.element, program.param, 0, 9);
    spy.api->write(msb.element, msb.param, 0, 5);
    const QStringList lines = window->infoLabel()->text().split(QLatin1Char('\n'));
    // Guards the two index accesses below, which would be undefined on a shorter list.
    ASSERT_EQ(5, lines.size());
    // Two spaces of indent, an empty bank name and " : " leave three spaces before the colon.
    EXPECT_EQ(QStringLiteral("   : 010"), lines[2]);
    EXPECT_EQ(QStringLiteral("  ") + mixer.labelVoiceName->text(), lines[3]);

    // A category with a short name shows it, and its long name goes to the info text.
    spy.api->write(category.element, category.param, 0, 0);
    // The expected names come from the memory API, so the test does not depend on their wording,
    // only on the short one having two characters. That size check also stops the test if no name
    // was delivered, when two empty texts would compare equal.
    QString shortName;
    QString longName;
    api.MAPI_getVoiceCategoryShortName(0, &shortName);
    api.MAPI_getVoiceCategoryName(0, &longName);
    ASSERT_EQ(2, shortName.size());
    EXPECT_EQ(shortName, mixer.labelCategory->text());
    // Only the first two lines are compared, because the rest depends on the voice the part holds
    // after the bank change above.
    EXPECT_TRUE(
        window->infoLabel()->text().startsWith(QStringLiteral("Voice\n  ") + longName + QLatin1Char('\n')));
}

TEST_F(MixerVoiceSTest, LayoutSwitchesSwapTheBackgroundsAndOnlyTheBarsOfTheRowThatIsOn)
{
    MixerVoiceS mixer(nullptr, window.get());
    // Paint events reach only a visible widget, so this mixer is shown, unlike the others built
    // here. The counter is attached after settle(), which keeps the first paints out of its count.
    mixer.resize(805, 522);
    mixer.show();
    settle();
    PaintCounter counter(&mixer);

    // The current layout again: nothing, not even a repaint.
    mixer.stretch(false);
    EXPECT_EQ(0, counter.paints);
    EXPECT_FALSE(mixer.isStretched());

    // Neither button on: only the backgrounds swap.
    mixer.stretch(true);
    // The narrow common bar stays on over the wide background. Bars are swapped only for a row
    // whose button is checked, and none is yet.
    EXPECT_EQ((Looks{true, false, false, true, false, false}), looksOf(mixer));
    // At least one paint must have arrived by the time stretch() returns, as no settle() stands in
    // between.
    EXPECT_LE(1, counter.paints);

    // The table carries on from the wide state just reached, and each row starts where the one
    // before ended. A null select means that the row changes the width alone.
    const struct
    {
        const char* step;
        void (MixerVoiceS::*select)();
        bool wide;
        Looks looks;
    } steps[] = {
        {"common in the wide layout",
         &MixerVoiceS::setMultiCommon,
         true,
         {true, false, true, false, false, false}},
        {"common back to narrow", nullptr, false, {false, true, false, true, false, false}},
        {"voice in the narrow layout",
         &MixerVoiceS::setVoicePart,
         false,
         {false, true, false, false, false, true}},
        {"voice to wide", nullptr, true, {true, false, false, false, true, false}},
        {"common while wide", &MixerVoiceS::setMultiCommon, true, {true, false, true, false, false, false}},
    };
    for (const auto& step : steps)
    {
        // Selection comes before the width. In the first row the mixer is wide already, so
        // stretch(true) does nothing and the change from the S bar to the OP bar is the work of
        // setMultiCommon().
        if (step.select)
            (mixer.*step.select)();
        mixer.stretch(step.wide);
        EXPECT_EQ(step.looks, looksOf(mixer)) << step.step;
    }
    // Looks covers bars and backgrounds only, so the button states are checked separately after
    // the last step, which chose the common row.
    EXPECT_TRUE(mixer.commonSelectButton()->isChecked());
    EXPECT_FALSE(mixer.voiceSelectButton()->isChecked());
}

TEST_F(MixerVoiceSTest, ARightClickInARowSelectsItBeforeTheMenu)
{
    setParam(220, 1, 0, 0);
    // The window's own mixer is needed here, because the selected edit area is read from the
    // window.
    MixerVoiceS* mixer = window->voiceMixerS();
    int menus = 0;
    // The runner receives the menu in place of showing it, so the test does not wait for a user
    // and can count the calls.
    CEventFilter::setMenuRunner([&menus](QMenu*, const QPoint&) { ++menus; });
    // Starts on the common row, area 0, so the 1 expected after the first right click has to come
    // from that click.
    window->selectMultiCommon(true);

    QContextMenuEvent onDial(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QCoreApplication::sendEvent(mixer->dialVoicePan, &onDial);
    EXPECT_EQ(1, window->getSelectedEditArea());
    QContextMenuEvent onLevel(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    // Goes back to the common row, which also makes the 1 after the button click below a fresh
    // change and not a leftover.
    QCoreApplication::sendEvent(mixer->sliderMultiLevel, &onLevel);
    EXPECT_EQ(0, window->getSelectedEditArea());
    // On the "V" button the menu's filter clicks it.
    QContextMenuEvent onButton(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QCoreApplication::sendEvent(mixer->voiceSelectButton(), &onButton);
    EXPECT_TRUE(mixer->voiceSelectButton()->isChecked());
    EXPECT_EQ(1, window->getSelectedEditArea());
    // One menu for each of the three events: selecting the row must neither swallow the menu nor
    // open it twice.
    EXPECT_EQ(3, menus);
    // The runner holds a reference to the local counter and is set through a static call, so it
    // would outlive the test. It has to be taken out before the counter goes out of scope.
    CEventFilter::setMenuRunner(nullptr);
}

} // namespace MixerVoiceSTest
