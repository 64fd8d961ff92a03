// The small audio-input mixer and its strip: the forms, the binding of the strip to the audio-input part and
// the edit mark of the common row. What it does alike with the large one is in MixerADzNetFamilyTest.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>

#include "MainEditorTestSupport.h"
#include "MixerTestSupport.h"
#include "PagesTestSupport.h"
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

using MixerTestSupport::showsImage;

// The rectangle of a form object in its parent, whether it is a widget or a windowless element.
QRect geometryOf(const QObject* form, const char* name)
{
    // Direct children are tried first, so a name the form holds itself wins over the same name
    // deeper down. Otherwise each child's subtree is searched and, since the loop does not stop at
    // a hit, the last child that holds the name decides.
    const QObject* object = form->findChild<QObject*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    if (!object)
        for (const QObject* child : form->children())
            if (const QObject* nested = child->findChild<QObject*>(QString::fromLatin1(name)))
                object = nested;
    // A CExpress is not a QWidget, so each kind needs its own cast. A name that was not found
    // leaves a null pointer, fails both casts and ends in the empty rectangle, which matches no
    // row of the table below.
    if (const auto* widget = qobject_cast<const QWidget*>(object))
        return widget->geometry();
    if (const auto* element = qobject_cast<const CExpress*>(object))
        return element->geometry();
    return QRect();
}

// The backgrounds and highlights that layouts and selection switch, shown (true) or hidden.
struct Looks
{
    // looksOf() and the expected values fill these by position, so a change of order here must be
    // made in both places.
    bool backgroundOP, backgroundS, selectOP, selectS, stripSelectOP, stripSelectS;
    bool operator==(const Looks&) const = default;
};

// The first test reads this from a mixer it never shows and still expects backgroundS to be true,
// so isHidden() has to answer for the item itself and not for what is visible on the screen.
Looks looksOf(const MixerADzNetS& mixer)
{
    const MixerADzNetSBar* strip = mixer.strip();
    return {!mixer.backgroundOP->isHidden(), !mixer.backgroundS->isHidden(), !mixer.selectOP->isHidden(),
            !mixer.selectS->isHidden(),      !strip->selectOP->isHidden(),   !strip->selectS->isHidden()};
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Looks.
// Without it a failed comparison would print the struct as raw bytes.
void PrintTo(const Looks& looks, std::ostream* out)
{
    *out << "backgroundOP " << looks.backgroundOP << ", backgroundS " << looks.backgroundS << ", selectOP "
         << looks.selectOP << ", selectS " << looks.selectS << ", strip selectOP " << looks.stripSelectOP
         << ", strip selectS " << looks.stripSelectS;
}

class MixerADzNetSTest : public MixerTestSupport::MadeWindowTest<false>
{
};

// The mixer is built but never initialized here, so everything checked has to come from
// construction alone, the addresses and the layout included.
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

    // The form pointer of a row says where the search starts, which keeps equal names apart:
    // selectOP is looked up once from the mixer and once from its strip. Rectangles are relative
    // to the direct parent, so the strip at x 2 with width 801 ends at 803, inside the mixer's
    // 805, and selectPart ends at 507 + 15 = 522, the bottom edge.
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
    // All rows share one EXPECT_EQ, so the streamed name is what tells which of them failed.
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

    // Only the second value is true: the narrow background is shown and neither row is
    // highlighted. The outer parentheses keep the macro from splitting the braced list at its
    // commas.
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

// Covers both ways the common mark learns of the flag: from the value already in memory when
// initialize() runs, and from a later write.
TEST_F(MixerADzNetSTest, InitialiseBindsTheStripToTheAudioInputPartAndTheCommonMarkToTheEditFlag)
{
    PagesTestSupport::SpyHolder spy;
    QObject owner;
    // Locals are destroyed in reverse order, so the mixer goes first, then owner, then spy. Keep
    // spy declared first, because the other two work with its api.
    CSimpleNotifier* flag =
        CSimpleNotifier::Create(*spy.api, &owner, QStringLiteral("00kEditFlag/kAll"), 0, nullptr);
    // The flag is set before the mixer exists, so the mark checked after initialize() proves that
    // the current value is read and not just later changes. The notifier supplies the element and
    // param numbers of the named address.
    spy.api->write(flag->element, flag->param, 0, 1);

    MixerADzNetS mixer(nullptr, window.get());
    mixer.initialize(spy.api);
    EXPECT_EQ(spy.api, mixer.memapi());
    // This is an ASSERT because the next lines index the first entry. The count also states that
    // initialize() makes a single binding, the strip as root with part 0.
    ASSERT_EQ(1u, spy.api->bindings.size());
    EXPECT_EQ(mixer.strip(), spy.api->bindings[0].root);
    EXPECT_EQ(0, spy.api->bindings[0].part);
    EXPECT_TRUE(mixer.strip()->dialPan->memAPIReady());
    EXPECT_EQ(0, mixer.strip()->dialPan->channel);
    EXPECT_TRUE(mixer.commonSelectButton()->editFlag());

    // No second initialize() and no event loop run come between this write and the check, so the
    // mark has to follow within the write itself.
    spy.api->write(flag->element, flag->param, 0, 0);
    EXPECT_FALSE(mixer.commonSelectButton()->editFlag());
}

} // namespace MixerADzNetSTest
