/*
 * Drives the large voice mixer, whose form holds a wide and a narrow layout, by handing both sets
 * of row widgets to the base class and overriding its layout and display methods. The overrides
 * show one set of controls or the other, fill the effect type lists and write the bank and program
 * labels.
 */
#include "mixer/MixerVoiceL.h"

#include <initializer_list>

#include "maineditor/MainEditorIEditorExtensions.h"
#include "widgets/Captions.h"

MixerVoiceL::MixerVoiceL(QWidget* parent, MainEditorIEditorExtensions* window)
    : MixerVoiceBase(parent, window, true)
{
    setupUi(this);
    // setupUi has created the widgets by now; before it the pointers passed here would not be set.
    // In each pair the wide copy comes first and the narrow copy second.
    buildRows(rowsOf(*this, {backgroundL, backgroundM}, {selectMultiL, selectMultiM},
                     {selectVoiceL, selectVoiceM}));
    NS_Widgets::CCaptionLayer::install(this);
}

void MixerVoiceL::showLayoutGroups(bool narrow)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{buttonMasterEffectM, masterEffectTypeM,
                                                           buttonMasterEQM, dialEQGain1M, dialEQGain2M,
                                                           dialEQGain3M, dialEQGain4M, dialEQGain5M})
        widget->setVisible(narrow);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             buttonInsertionEffect, buttonChorus,      chorusType,      buttonReverb,     reverbType,
             buttonMasterEffectL,   masterEffectTypeL, buttonMasterEQL, dialEQGain1L,     dialEQGain2L,
             dialEQGain3L,          dialEQGain4L,      dialEQGain5L,    sliderMultiLevel, textMultiLevel,
             dialReverbSend,        dialChorusSend,    dialPan,         sliderVoiceLevel, textVoiceLevel,
             buttonArpeggio})
        widget->setVisible(!narrow);
}

void MixerVoiceL::bindEffectTypes()
{
    // Both copies of the master effect type get the same list, so a change of layout does not
    // change the choices.
    for (CVPopup* types : {chorusType, masterEffectTypeL, masterEffectTypeM})
        MainEditorIEditorExtensions::setEffectCategoryTypeList(types, memAPI, 0);
}

void MixerVoiceL::showBank()
{
    // Without a bank, or without its short name, the label shows dashes.
    QString shortName;
    MixerFamily::bankShortName(memAPI, bankMsbNotifier, bankLsbNotifier, &shortName);
    labelBank->setText(shortName.isEmpty() ? QStringLiteral("---") : shortName);
}

void MixerVoiceL::showProgramNumber(const QString& text)
{
    labelProgramNumber->setText(text);
}
