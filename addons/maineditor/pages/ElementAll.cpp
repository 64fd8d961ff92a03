/*
 * Stacks one row per element on a page and passes part changes, refreshes and wave library
 * requests on to the rows. The rows do the work for their elements; the page itself keeps the
 * notifier of the voice-pan switch, which calls widgetShowHide so that the pan controls of all
 * rows appear or vanish together.
 */
#include "pages/ElementAll.h"

#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "pages/ElementAllParam.h"
#include "r7q/R7QIMemAPI.h"

namespace ElementAll_cpp
{

const char* const kVoicePanAddress = "FEkMultiPartParam8/kVoicePanOnOff";

} // namespace ElementAll_cpp

const QPoint ElementAll::ElementParamPosition(30, 42);

ElementAll::ElementAll(MainEditorIEditorExtensions* mainEditor) : CPartEditor(mainEditor)
{
    keepOnReplace = true;
    setupUi(this);
    for (int n = 0; n < kRowCount; ++n)
    {
        // The page is the row's Qt parent and so deletes it. Row n sits at y = 42 + 62 * n, which
        // puts row 7 at 476.
        rows[n] = new ElementAllParam(this, mainEditor, n);
        rows[n]->move(ElementParamPosition + QPoint(0, kRowPitch * n));
    }
}

ElementAll::~ElementAll() = default;

ElementAllParam* ElementAll::row(int element) const
{
    if (element < 0 || element >= kRowCount)
        return nullptr;
    return rows[element];
}

void ElementAll::initialize(R7QIMemAPI* api)
{
    CPartEditor::initialize(api);
    if (memAPI)
        panOnOffNotifier =
            CSimpleNotifier::Create(*memAPI, this, QString::fromLatin1(ElementAll_cpp::kVoicePanAddress),
                                    part, SLOT(widgetShowHide()));
    for (ElementAllParam* r : rows)
        r->initialize(api);
    // The notifier exists only now: the pans follow it from the start.
    widgetShowHide();
}

void ElementAll::refresh()
{
    for (ElementAllParam* r : rows)
        r->updateWave();
}

void ElementAll::setPart(int newPart)
{
    setPartWithoutAssign(newPart);
    if (memAPI)
    {
        // The notifier has to move to the new part before widgetShowHide reads its value at the
        // end of this method.
        if (panOnOffNotifier)
            memAPI->MAPI_assignServerPart(panOnOffNotifier, part);
        memAPI->MAPI_assignServerPart(btnsElementSw, part);
    }
    for (ElementAllParam* r : rows)
        r->setPart(part);
    widgetShowHide();
}

void ElementAll::openWaveLibrary(int element, bool open)
{
    if (ElementAllParam* r = row(element))
        r->openWaveLibrary(open);
}

void ElementAll::updateMode()
{
    CPartEditor::updateMode();
    widgetShowHide();
}

void ElementAll::widgetShowHide()
{
    LateUpdater late(this);
    CPartEditor::widgetShowHide();
    // A missing notifier counts as switched off, so in multi mode the pans then stay hidden.
    const bool pan = isVoiceMode() || (panOnOffNotifier && panOnOffNotifier->getValue() != 0);
    for (ElementAllParam* r : rows)
    {
        r->dialPan->setVisible(pan);
        r->textPan->setVisible(pan);
    }
}
