/*
 * Fits the shared panel to the large mixer: it hands over its form's widgets, makes the large
 * strips and switches the common row between two groups of controls. The base class calls
 * makeStrip while the constructor runs buildPanel, bindCommonRow from initialize and layoutChanged
 * from stretch.
 */
#include "mixer/MixerPartL.h"

#include "maineditor/MainEditorIEditorExtensions.h"
#include "widgets/Captions.h"

MixerPartL::MixerPartL(QWidget* parent, MainEditorIEditorExtensions* window)
    : MixerPartBase(parent, window, true)
{
    // setupUi creates the widgets whose pointers panelOf copies, so it has to come first.
    setupUi(this);
    PanelForm form = panelOf(*this, {backgroundL, backgroundM}, {selectL, selectM});
    form.lowerZoneToButtonEnd = true;
    buildPanel(form);
    // The column headings over the common row and the first strip, once the strips are made.
    NS_Widgets::CCaptionLayer::install(this);
}

// Runs inside this class's constructor, where the virtual call from buildPanel already reaches
// this override.
MixerPartBarBase* MixerPartL::makeStrip(int part, int x, int y)
{
    auto* strip = new MixerPartLBar(mixerPartSelectGroup, m_window, x, y);
    // Named by part number, so tools and tests outside the editor's classes find a part's row.
    strip->setObjectName(QStringLiteral("MixerPartLBar%1").arg(part + 1));
    return strip;
}

void MixerPartL::bindCommonRow()
{
    // A panel bound while wide hides the narrow copies here.
    showNarrowGroup(!m_stretched);
    for (CVPopup* popup : {chorusType, masterEffectTypeL, masterEffectTypeM})
        MainEditorIEditorExtensions::setEffectCategoryTypeList(popup, m_memAPI, 0);
}

void MixerPartL::layoutChanged()
{
    // m_stretched already holds the new layout, so exactly one of the two groups is shown.
    showNarrowGroup(!m_stretched);
    showWideGroup(m_stretched);
}

void MixerPartL::showNarrowGroup(bool shown)
{
    // The casts give the braced list one element type, which the loop needs because the widgets
    // have different classes.
    for (QWidget* widget :
         {static_cast<QWidget*>(buttonMasterEffectM), static_cast<QWidget*>(masterEffectTypeM),
          static_cast<QWidget*>(buttonMasterEQM), static_cast<QWidget*>(dialEQGain1M),
          static_cast<QWidget*>(dialEQGain2M), static_cast<QWidget*>(dialEQGain3M),
          static_cast<QWidget*>(dialEQGain4M), static_cast<QWidget*>(dialEQGain5M)})
        widget->setVisible(shown);
}

void MixerPartL::showWideGroup(bool shown)
{
    for (QWidget* widget : {static_cast<QWidget*>(buttonInsertionEffect), static_cast<QWidget*>(buttonChorus),
                            static_cast<QWidget*>(chorusType), static_cast<QWidget*>(buttonReverb),
                            static_cast<QWidget*>(reverbType), static_cast<QWidget*>(buttonMasterEffectL),
                            static_cast<QWidget*>(masterEffectTypeL), static_cast<QWidget*>(buttonMasterEQL),
                            static_cast<QWidget*>(dialEQGain1L), static_cast<QWidget*>(dialEQGain2L),
                            static_cast<QWidget*>(dialEQGain3L), static_cast<QWidget*>(dialEQGain4L),
                            static_cast<QWidget*>(dialEQGain5L), static_cast<QWidget*>(sliderLevel),
                            static_cast<QWidget*>(textLevel)})
        widget->setVisible(shown);
}
