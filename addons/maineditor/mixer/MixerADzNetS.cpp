#include "mixer/MixerADzNetS.h"

#include <QLabel>
#include <QPixmap>

#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "mixer/MixerPartSelect.h"
#include "r7q/R7QIMemAPI.h"

namespace MixerADzNetS_cpp
{

const char* const kBackgroundWide = ":/img/mixer/frul_bak_adznet_mix_op.png";
const char* const kBackgroundNarrow = ":/img/mixer/frul_bak_adznet_mix_s.png";
const char* const kVoiceBackgroundWide = ":/img/mixer/frul_bak_voi_adznet_mix_op.png";
const char* const kVoiceBackgroundNarrow = ":/img/mixer/frul_bak_voi_adznet_mix_s.png";

// The strip's place in the mixer.
constexpr int kStripX = 2;
constexpr int kStripY = 70;

// Shows the highlight of the layout and hides the other one.
void showLayoutHighlight(CExpress* wide, CExpress* narrow, bool stretched)
{
    (stretched ? narrow : wide)->hide();
    (stretched ? wide : narrow)->show();
}

} // namespace MixerADzNetS_cpp

using namespace MixerADzNetS_cpp;

// --- The strip -----------------------------------------------------------------------------------------

MixerADzNetSBar::MixerADzNetSBar(QWidget* parent, MainEditorIEditorExtensions* window, int x, int y)
    : QFrame(parent), editor(window)
{
    setupUi(this);
    selectS->hide();
    selectOP->hide();
    move(x, y);
}

void MixerADzNetSBar::initialize(R7QIMemAPI* memApi)
{
    memAPI = memApi;
}

void MixerADzNetSBar::setPart(int part)
{
    partIndex = part;
    if (memAPI)
        memAPI->MAPI_assignServerPart(this, part);
}

void MixerADzNetSBar::select(bool on)
{
    if (on == selected)
        return;
    selected = on;
    if (on)
    {
        if (selectOP->isHidden() && selectS->isHidden())
            (stretched ? selectOP : selectS)->show();
    }
    else if (!selectOP->isHidden() || !selectS->isHidden())
    {
        selectOP->hide();
        selectS->hide();
    }
    repaint();
}

void MixerADzNetSBar::stretch(bool wide)
{
    stretched = wide;
    if (selected)
        showLayoutHighlight(selectOP, selectS, stretched);
}

// --- The mixer -----------------------------------------------------------------------------------------

MixerADzNetS::MixerADzNetS(QWidget* parent, MainEditorIEditorExtensions* window)
    : QFrame(parent), editor(window)
{
    compareMask = new QLabel(this);
    compareMask->hide();

    setupUi(this);
    backgroundOP->hide();
    selectOP->hide();
    // Nothing is selected yet, so neither common highlight shows (the wide layout would otherwise show the
    // narrow one while "G" is off).
    selectS->hide();

    commonSelect =
        new CMixerPartSelect(this, frameMultiCommon, QStringLiteral("G"), MixerFamily::selectImageSmall(),
                             frameMultiCommon->x() + 1, frameMultiCommon->y() + 6);
    commonSelect->setEditFlagType(CMixerPartSelect::editFlagCommon);
    connect(commonSelect, SIGNAL(pressed()), this, SLOT(partSelect()));
    connect(commonSelect, SIGNAL(clicked()), this, SLOT(partSelect()));

    barFilter = new CADzNetBarEventFilter(editor, nullptr);
    adRadioFilter = new CMixerRadioEventFilter(editor, nullptr);

    bar = new MixerADzNetSBar(this, editor, MixerADzNetS_cpp::kStripX, kStripY);
    // The audio-input part's button never shows an edit mark: it gets no edit-flag type.
    adSelect = new CMixerPartSelect(this, bar, QStringLiteral("AD"), MixerFamily::selectImageLarge(),
                                    bar->x() + 1, bar->y() + 6);
    connect(adSelect, SIGNAL(pressed()), this, SLOT(partSelect()));
    connect(adSelect, SIGNAL(clicked()), this, SLOT(partSelect()));
    bar->selectOP->lower();
    bar->selectS->lower();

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

MixerADzNetS::~MixerADzNetS()
{
    delete barFilter;
    delete multiBarFilter;
    delete adRadioFilter;
    delete commonRadioFilter;
}

void MixerADzNetS::initialize(R7QIMemAPI* memApi)
{
    if (!memApi)
        return;
    memAPI = memApi;
    memAPI->MAPI_assignServer(this, 0, -1, -1);
    bar->initialize(memAPI);
    bar->setPart(0);
    editFlagNotifier =
        CSimpleNotifier::Create(*memAPI, this, QStringLiteral("FEkEditFlag/kAll"), 0, SLOT(updateEditFlag()));
    updateEditFlag();
}

void MixerADzNetS::updateEditFlag()
{
    if (editFlagNotifier)
        commonSelect->setEditFlag(editFlagNotifier->getValue() != 0);
}

void MixerADzNetS::setMultiCommon()
{
    if (!commonSelect->isChecked())
        commonSelect->setChecked(true);
    updateSelect();
}

void MixerADzNetS::setPart(int part)
{
    if (part != 0)
        return;
    if (!adSelect->isChecked())
        adSelect->setChecked(true);
    updateSelect();
}

void MixerADzNetS::partSelect()
{
    if (editor && commonSelect->isChecked())
        editor->selectMultiCommon(false);
    else if (editor && adSelect->isChecked())
        editor->selectADzNet(0, false);
    updateSelect();
}

void MixerADzNetS::updateSelect()
{
    if (commonSelect->isChecked())
    {
        if (selectOP->isHidden() && selectS->isHidden())
        {
            (stretched ? selectOP : selectS)->show();
            frameMultiCommon->repaint();
        }
        bar->select(false);
        return;
    }
    if (!selectOP->isHidden() || !selectS->isHidden())
    {
        selectOP->hide();
        selectS->hide();
        frameMultiCommon->repaint();
    }
    bar->select(adSelect->isChecked());
}

void MixerADzNetS::voiceMode(bool on)
{
    voiceModeOn = on;
    backgroundOP->setBackgroundPixmap(
        QPixmap(QString::fromLatin1(on ? kVoiceBackgroundWide : kBackgroundWide)));
    backgroundS->setBackgroundPixmap(
        QPixmap(QString::fromLatin1(on ? kVoiceBackgroundNarrow : kBackgroundNarrow)));
}

void MixerADzNetS::stretch(bool wide)
{
    if (wide == stretched)
        return;
    stretched = wide;
    showLayoutHighlight(backgroundOP, backgroundS, stretched);
    if (commonSelect->isChecked())
        showLayoutHighlight(selectOP, selectS, stretched);
    bar->stretch(stretched);
    repaint();
}

void MixerADzNetS::multiCompareMode(bool on)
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

void MixerADzNetS::setFocusSelect()
{
    if (commonSelect->isChecked())
        commonSelect->setFocus(Qt::OtherFocusReason);
    else if (adSelect->isChecked())
        adSelect->setFocus(Qt::OtherFocusReason);
}
