#include "mixer/MixerADzNetL.h"

#include <QLabel>
#include <QPixmap>

#include <initializer_list>

#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "mixer/MixerPartSelect.h"
#include "r7q/R7QIMemAPI.h"

namespace MixerADzNetLDetail
{

const char* const kBackgroundWide = ":/img/mixer/frul_bak_adznet_mix_l.png";
const char* const kBackgroundNarrow = ":/img/mixer/frul_bak_adznet_mix_m.png";
const char* const kVoiceBackgroundWide = ":/img/mixer/frul_bak_voi_adznet_mix_l.png";
const char* const kVoiceBackgroundNarrow = ":/img/mixer/frul_bak_voi_adznet_mix_m.png";
const char* const kStripHighlightWide = ":/img/mixer/frul_bar_adznet_on_l.png";
const char* const kVoiceStripHighlightWide = ":/img/mixer/frul_bar_voi_par_ad_on_l.png";

// The strip's place in the mixer.
constexpr int kStripX = 2;
constexpr int kStripY = 70;

// Shows the element of the layout and hides the other one.
void showLayoutElement(CExpress* wide, CExpress* narrow, bool stretched)
{
    (stretched ? narrow : wide)->hide();
    (stretched ? wide : narrow)->show();
}

} // namespace MixerADzNetLDetail

// --- The strip -----------------------------------------------------------------------------------------

MixerADzNetLBar::MixerADzNetLBar(QWidget* parent, MainEditorIEditorExtensions* window, int x, int y)
    : QFrame(parent), editor(window)
{
    setupUi(this);
    selectM->hide();
    selectL->hide();
    move(x, y);
    connect(popupOutputSelect, SIGNAL(valueChanged(int)), this, SLOT(outputSelectChanged(int)));
}

void MixerADzNetLBar::initialize(R7QIMemAPI* memApi)
{
    memAPI = memApi;
}

void MixerADzNetLBar::setPart(int part)
{
    // A strip stands for one of the sixteen parts; any other index would bind its widgets nowhere.
    if (part < 0 || part >= MixerFamily::kParts)
        return;
    partIndex = part;
    if (memAPI)
        memAPI->MAPI_assignServerPart(this, part);
    // Binding shows every bound widget; what the strip shows follows its inputs again.
    applyLayout();
}

void MixerADzNetLBar::voiceMode(bool on)
{
    voiceModeOn = on;
    selectL->setBackgroundPixmap(QPixmap(QString::fromLatin1(on ? MixerADzNetLDetail::kVoiceStripHighlightWide
                                                                : MixerADzNetLDetail::kStripHighlightWide)));
    updateInsertion();
}

void MixerADzNetLBar::updateInsertion()
{
    // The audio-input insertion belongs to multi mode's first part.
    buttonInsertion->setVisible(partIndex <= 0 && !voiceModeOn);
}

void MixerADzNetLBar::select(bool on)
{
    if (on == selected)
        return;
    selected = on;
    if (on)
    {
        if (selectL->isHidden() && selectM->isHidden())
            (stretched ? selectL : selectM)->show();
    }
    else if (!selectL->isHidden() || !selectM->isHidden())
    {
        selectL->hide();
        selectM->hide();
    }
    repaint();
}

void MixerADzNetLBar::stretch(bool wide)
{
    stretched = wide;
    if (selected)
        MixerADzNetLDetail::showLayoutElement(selectL, selectM, stretched);
    applyLayout();
}

void MixerADzNetLBar::applyLayout()
{
    outputSelectChanged(popupOutputSelect->value());
    for (QWidget* widget :
         std::initializer_list<QWidget*>{dialPan, sliderLevel, textLevel, popupOutputSelect})
        widget->setVisible(stretched);
    updateInsertion();
}

void MixerADzNetLBar::outputSelectChanged(int output)
{
    // The sends feed the system effects, which only the main output reaches.
    const bool sends = stretched && output == 0;
    dialChorusSend->setVisible(sends);
    dialReverbSend->setVisible(sends);
}

// --- The mixer -----------------------------------------------------------------------------------------

MixerADzNetL::MixerADzNetL(QWidget* parent, MainEditorIEditorExtensions* window)
    : CBgFrame(parent), editor(window)
{
    compareMask = new QLabel(this);
    compareMask->hide();

    setupUi(this);
    backgroundM->hide();
    selectM->hide();
    // Nothing is selected yet, so neither common highlight shows.
    selectL->hide();

    commonSelect =
        new CMixerPartSelect(this, frameMultiCommon, QStringLiteral("G"), MixerFamily::selectImageSmall(),
                             frameMultiCommon->x() + 1, frameMultiCommon->y() + 6);
    commonSelect->setEditFlagType(CMixerPartSelect::editFlagCommon);
    connect(commonSelect, SIGNAL(pressed()), this, SLOT(partSelect()));
    connect(commonSelect, SIGNAL(clicked()), this, SLOT(partSelect()));

    barFilter = new CADzNetBarEventFilter(editor, nullptr);
    adRadioFilter = new CMixerRadioEventFilter(editor, nullptr);

    bar = new MixerADzNetLBar(this, editor, MixerADzNetLDetail::kStripX, MixerADzNetLDetail::kStripY);
    // The audio-input part's button never shows an edit mark: it gets no edit-flag type.
    adSelect = new CMixerPartSelect(this, bar, QStringLiteral("AD"), MixerFamily::selectImageLarge(),
                                    bar->x() + 1, bar->y() + 6);
    connect(adSelect, SIGNAL(pressed()), this, SLOT(partSelect()));
    connect(adSelect, SIGNAL(clicked()), this, SLOT(partSelect()));
    bar->selectL->lower();

    multiBarFilter = new CMultiBarEventFilter(editor, nullptr);
    commonRadioFilter = new CMixerRadioEventFilter(editor, nullptr);
    if (editor)
    {
        editor->eventFilterInstall(bar, barFilter);
        editor->eventFilterInstall(frameMultiCommon, multiBarFilter);
    }
    adSelect->installEventFilter(adRadioFilter);
    multiBarFilter->setBarFrame(frameMultiCommon);
    commonSelect->installEventFilter(commonRadioFilter);
}

MixerADzNetL::~MixerADzNetL()
{
    delete barFilter;
    delete multiBarFilter;
    delete adRadioFilter;
    delete commonRadioFilter;
}

void MixerADzNetL::initialize(R7QIMemAPI* memApi)
{
    memAPI = memApi;
    // Only the common row: the strip binds itself to its part.
    if (memAPI)
        memAPI->MAPI_assignServer(frameMultiCommon, -1, -1, -1);
    // Binding shows every bound widget: only the master copies of the layout stay, and a mixer made narrow
    // before it was bound keeps its wide section hidden.
    showLayoutGroups(!stretched);
    // The reverb types keep their plain list.
    for (CVPopup* types : {chorusType, masterEffectTypeL, masterEffectTypeM})
        MainEditorIEditorExtensions::setEffectCategoryTypeList(types, memAPI, 0);
    bar->initialize(memAPI);
    bar->setPart(0);
    if (!memAPI)
        return;
    editFlagNotifier =
        CSimpleNotifier::Create(*memAPI, this, QStringLiteral("FEkEditFlag/kAll"), 0, SLOT(updateEditFlag()));
    updateEditFlag();
}

void MixerADzNetL::updateEditFlag()
{
    if (editFlagNotifier)
        commonSelect->setEditFlag(editFlagNotifier->getValue() != 0);
}

void MixerADzNetL::setMultiCommon()
{
    if (!commonSelect->isChecked())
        commonSelect->setChecked(true);
    updateSelect();
}

void MixerADzNetL::setPart(int part)
{
    if (part != 0)
        return;
    if (!adSelect->isChecked())
        adSelect->setChecked(true);
    updateSelect();
}

void MixerADzNetL::partSelect()
{
    if (editor && commonSelect->isChecked())
        editor->selectMultiCommon(false);
    else if (editor && adSelect->isChecked())
        editor->selectADzNet(0, false);
    updateSelect();
}

void MixerADzNetL::updateSelect()
{
    if (commonSelect->isChecked())
    {
        if (selectL->isHidden() && selectM->isHidden())
        {
            (stretched ? selectL : selectM)->show();
            frameMultiCommon->repaint();
        }
        bar->select(false);
        return;
    }
    if (!selectL->isHidden() || !selectM->isHidden())
    {
        selectL->hide();
        selectM->hide();
        frameMultiCommon->repaint();
    }
    bar->select(adSelect->isChecked());
}

void MixerADzNetL::voiceMode(bool on)
{
    voiceModeOn = on;
    backgroundL->setBackgroundPixmap(QPixmap(QString::fromLatin1(on ? MixerADzNetLDetail::kVoiceBackgroundWide
                                                                    : MixerADzNetLDetail::kBackgroundWide)));
    backgroundM->setBackgroundPixmap(QPixmap(QString::fromLatin1(
        on ? MixerADzNetLDetail::kVoiceBackgroundNarrow : MixerADzNetLDetail::kBackgroundNarrow)));
    bar->voiceMode(on);
}

void MixerADzNetL::showLayoutGroups(bool narrow)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{buttonMasterEffectM, masterEffectTypeM,
                                                           buttonMasterEQM, dialEQGain1M, dialEQGain2M,
                                                           dialEQGain3M, dialEQGain4M, dialEQGain5M})
        widget->setVisible(narrow);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             buttonInsertionEffect, buttonChorus, chorusType, buttonReverb, reverbType, buttonMasterEffectL,
             masterEffectTypeL, buttonMasterEQL, dialEQGain1L, dialEQGain2L, dialEQGain3L, dialEQGain4L,
             dialEQGain5L, sliderLevel, textLevel})
        widget->setVisible(!narrow);
}

void MixerADzNetL::stretch(bool wide)
{
    if (wide == stretched)
        return;
    stretched = wide;
    MixerADzNetLDetail::showLayoutElement(backgroundL, backgroundM, stretched);
    if (commonSelect->isChecked())
        MixerADzNetLDetail::showLayoutElement(selectL, selectM, stretched);
    showLayoutGroups(!stretched);
    bar->stretch(stretched);
    repaint();
}

void MixerADzNetL::multiCompareMode(bool on)
{
    compareMask->hide();
    if (on)
    {
        MixerFamily::prepareCompareMask(compareMask, MixerFamily::mixingMaskRect(),
                                        MixerFamily::mixingCompareColor());
        for (CMixerPartSelect* button : {commonSelect, adSelect})
        {
            button->compareMode(true);
            button->raise();
        }
        compareMask->show();
    }
    else
    {
        commonSelect->compareMode(false);
        adSelect->compareMode(false);
    }
    if (editor)
        editor->disableKeyEvent(this, on, MixerFamily::mixingMaskRect());
}

void MixerADzNetL::setFocusSelect()
{
    if (commonSelect->isChecked())
        commonSelect->setFocus(Qt::OtherFocusReason);
    else if (adSelect->isChecked())
        adSelect->setFocus(Qt::OtherFocusReason);
}
