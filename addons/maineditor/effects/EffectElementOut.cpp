/*
 * Draws the arrows on the output buttons of two panels, one with eight rows of three buttons and
 * one with a single row. Each panel loads its own set of six pictures in its constructor and
 * starts with the dark ones. From then on a switch change picks the dark or the lit half of the
 * set and hands its three pictures to the row's buttons. No routing is stored or changed here; the
 * panels remember only the switch state last drawn.
 */
#include "effects/EffectElementOut.h"

#include "widgets/PopupDial.h"
#include "widgets/RadioButton.h"
#include "widgets/Skins.h"
#include "widgets/TextSlider.h"

void EffectElementOutArrows::load(QPixmap (&arrows)[kCount])
{
    static const char* const paths[kCount] = {
        ":/img/editor/frul_efc_arw_gre_off.png", ":/img/editor/frul_efc_arw_blu_off.png",
        ":/img/editor/frul_efc_arw_ore_off.png", ":/img/editor/frul_efc_arw_gre_on.png",
        ":/img/editor/frul_efc_arw_blu_on.png",  ":/img/editor/frul_efc_arw_ore_on.png"};
    // Two cells of the 11 x 7 draw area, one above the other.
    const QSize size(11, 14);
    for (int i = 0; i < kCount; ++i)
        arrows[i] = NS_Widgets::skinPixmap(QString::fromLatin1(paths[i]), size);
}

EffectElementOutNormal::EffectElementOutNormal(QWidget* parent) : CBgFrame(parent)
{
    setupUi(this);
    EffectElementOutArrows::load(arrows);
    CRadioButton* const rows[8][3] = {{btnElementOut1A, btnElementOut1B, btnElementOut1Thru},
                                      {btnElementOut2A, btnElementOut2B, btnElementOut2Thru},
                                      {btnElementOut3A, btnElementOut3B, btnElementOut3Thru},
                                      {btnElementOut4A, btnElementOut4B, btnElementOut4Thru},
                                      {btnElementOut5A, btnElementOut5B, btnElementOut5Thru},
                                      {btnElementOut6A, btnElementOut6B, btnElementOut6Thru},
                                      {btnElementOut7A, btnElementOut7B, btnElementOut7Thru},
                                      {btnElementOut8A, btnElementOut8B, btnElementOut8Thru}};
    for (int row = 0; row < 8; ++row)
    {
        // This must agree with the dark arrows set below: setElementSw skips a state equal to the
        // stored one, so it would not correct a mismatch.
        elementSw[row] = false;
        for (int column = 0; column < 3; ++column)
        {
            outputButtons[row][column] = rows[row][column];
            outputButtons[row][column]->setCombinedImage(arrows[column]);
        }
    }
}

EffectElementOutNormal::~EffectElementOutNormal() = default;

void EffectElementOutNormal::setElementSw(int element, bool on)
{
    // The range tests come before the array read, so a bad element never indexes elementSw.
    if (element < 0 || element >= 8 || elementSw[element] == on)
        return;
    elementSw[element] = on;
    // The lit pictures start at entry 3: for column 1 of an element switched on, the loop takes
    // arrows[4], the lit blue one.
    const int first = on ? 3 : 0;
    for (int column = 0; column < 3; ++column)
        outputButtons[element][column]->setCombinedImage(arrows[first + column]);
}

CRadioButton* EffectElementOutNormal::outputButton(int element, int column) const
{
    if (element < 0 || element >= 8 || column < 0 || column >= 3)
        return nullptr;
    return outputButtons[element][column];
}

EffectElementOutDrum::EffectElementOutDrum(QWidget* parent) : CBgFrame(parent)
{
    setupUi(this);
    EffectElementOutArrows::load(arrows);
    btnElementOutA->setCombinedImage(arrows[0]);
    btnElementOutB->setCombinedImage(arrows[1]);
    btnElementOutThru->setCombinedImage(arrows[2]);
}

EffectElementOutDrum::~EffectElementOutDrum() = default;

void EffectElementOutDrum::setElementSw(bool on)
{
    // The stored state starts false, in step with the constructor's dark arrows, so a first call
    // with false has nothing to draw.
    if (elementSw == on)
        return;
    elementSw = on;
    const int first = on ? 3 : 0;
    btnElementOutA->setCombinedImage(arrows[first]);
    btnElementOutB->setCombinedImage(arrows[first + 1]);
    btnElementOutThru->setCombinedImage(arrows[first + 2]);
}

// Each send's dial and text are switched together; the output buttons and the stored switch state
// are not touched.
void EffectElementOutDrum::setEffectSendVisible(bool visible)
{
    dialChorusSend->setVisible(visible);
    textChorusSend->setVisible(visible);
    dialReverbSend->setVisible(visible);
    textReverbSend->setVisible(visible);
}
