/*
 * Adapts the shared effect page to the multi, which shows only the chorus and reverb blocks. The
 * constructor removes or disconnects what belongs to a single part and puts the two parameter
 * panels on the stack; initialize then binds them. effectSelect relies on the order in which the
 * panels were added.
 */
#include "effects/MultiCommonEffect.h"

#include <QLabel>
#include <QPixmap>

#include "effects/EffectConnection.h"
#include "effects/EffectParamSystem.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/Express.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/Skins.h"
#include "widgets/TextSlider.h"

MultiCommonEffect::MultiCommonEffect(MainEditorPageHost* mainEditor) : EffectSuperClass(mainEditor)
{
    // The drum voice's picture and the current voice's insertion sends have no place on the multi page.
    delete drumEffectBackground;
    // The form's members outlive the deleted widgets, so each pointer is cleared to keep it from
    // dangling.
    drumEffectBackground = nullptr;
    delete dialInsChorusSend;
    dialInsChorusSend = nullptr;
    delete textInsChorusSend;
    textInsChorusSend = nullptr;
    delete dialInsReverbSend;
    dialInsReverbSend = nullptr;
    delete textInsReverbSend;
    textInsReverbSend = nullptr;

    setBackgroundPixmap(
        NS_Widgets::skinPixmap(QStringLiteral(":/img/editor/frul_bak_mul_com_efc.png"), QSize(515, 540)));
    insertionEffectSwBackground->setBackgroundPixmap(NS_Widgets::skinPixmap(
        QStringLiteral(":/img/editor/frul_bak_insoff_efc_mul_com.png"), QSize(139, 221)));

    effectConnection->setType(EffectConnection::kTypeMultiCommon);

    chorusPanel = new EffectParamChorus(nullptr);
    reverbPanel = new EffectParamReverb(nullptr);
    // The stack takes ownership of the parentless panels. Chorus becomes index 0 and reverb index
    // 1, as effectSelect expects.
    stackEffectParam->addWidget(chorusPanel);
    stackEffectParam->addWidget(reverbPanel);

    // The current part's switch cannot write its parameter from this page: every connection it sends on
    // goes, its own write on toggling among them.
    disconnect(insertionEffectSwCurrent, nullptr, nullptr, nullptr);

    // The chorus state is set by hand here, so the effectSelect call in initialize finds chorus
    // already current and returns at once.
    currentSelect = kEffectSelectChorus;
    selectChorus->setCurrentImage(1);
    selectReverb->setCurrentImage(0);
}

MultiCommonEffect::~MultiCommonEffect() = default;

void MultiCommonEffect::initialize(R7QIMemAPI* api)
{
    EffectSuperClass::initialize(api);
    if (memAPI)
        memAPI->MAPI_assignServer(this, -1, -1, -1);
    // These widgets are only hidden, so the send dials stay connected to the diagram.
    insertionEffectSwCurrent->hide();
    dialChorusSend->hide();
    textChorusSend->hide();
    dialReverbSend->hide();
    textReverbSend->hide();
    chorusPanel->initialize(api);
    reverbPanel->initialize(api);
    effectSelect(kEffectSelectChorus);
    widgetShowHide();
}

// Leaves out the base's re-binding, so the binding without a part made in initialize stays in
// force.
void MultiCommonEffect::setPart(int) {}

void MultiCommonEffect::effectSelect(EffectSelect select)
{
    if (select == currentSelect)
        return;
    // A, B and vocoder have no branch below: they are recorded, but change neither the selector
    // images nor the stack's index.
    currentSelect = select;
    LateUpdater guard(this);
    // Hidden while its page changes; restartUpdate shows it again.
    stackEffectParam->hide();
    if (select == kEffectSelectChorus)
    {
        selectChorus->setCurrentImage(1);
        selectReverb->setCurrentImage(0);
        stackEffectParam->setCurrentIndex(0);
    }
    else if (select == kEffectSelectReverb)
    {
        selectChorus->setCurrentImage(0);
        selectReverb->setCurrentImage(1);
        stackEffectParam->setCurrentIndex(1);
    }
    // During a compare this raises the selectors again; those already on the mask are not moved.
    if (compareMask && !compareMask->isHidden())
        compareMode(true);
}

void MultiCommonEffect::widgetShowHide()
{
    LateUpdater guard(this);
    EffectSuperClass::widgetShowHide();
    insertionEffectSwBackground->setVisible(!isVoiceMode());
}

void MultiCommonEffect::updateMode()
{
    EffectSuperClass::updateMode();
    // Runs after the base's update, because the switch background depends on isVoiceMode().
    widgetShowHide();
}
