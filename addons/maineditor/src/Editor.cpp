/*
 * Gives the pages of the editor window their common behaviour: binding to an address through the
 * memory API, following the editor mode, laying a compare tint over the page and holding back
 * repaints. CEditor carries the shared state; CPartEditor and CElementEditor narrow the assignment
 * to a part, then to a part and element. A page gets its API from initialize first and its address
 * from setPart or setPartElement afterwards; without an API those two just remember the numbers.
 * Each change of address also renews a compare mask that is on, because its colour depends on what
 * the host reports at that moment.
 */
#include "maineditor/Editor.h"

#include <QLabel>
#include <QPixmap>
#include <QShowEvent>

#include "maineditor/CompareColors.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/Captions.h"
#include "widgets/Express.h"

MainEditorPageHost::~MainEditorPageHost() = default;

MainEditorInfoHost::~MainEditorInfoHost() = default;

// The four flags are 9 pixels square and stand 11 pixels apart (465, 476, 487, 498), which leaves
// a gap of two pixels between neighbours.
const QRect CEditor::VoiceEditFlagRect(465, 2, 9, 9);
const QRect CEditor::MultiEditFlagRect(476, 2, 9, 9);
const QRect CEditor::GlobalEditFlagRect(487, 2, 9, 9);
const QRect CEditor::FileEditFlagRect(498, 2, 9, 9);
const char* const CEditor::VoiceEditFlagPixmap = ":/img/editor/frul_led_editflag_v_l.png";
const char* const CEditor::MultiEditFlagPixmap = ":/img/editor/frul_led_editflag_m_l.png";
const char* const CEditor::GlobalEditFlagPixmap = ":/img/editor/frul_led_editflag_g_l.png";
const char* const CEditor::FileEditFlagPixmap = ":/img/editor/frul_led_editflag_f_l.png";

// --- LateUpdater ----------------------------------------------------------------------------------------

CEditor::LateUpdater::LateUpdater(CEditor* editor) : editor(editor)
{
    // Holds the page's updates for the lifetime of this object. A null editor is accepted and
    // makes both ends do nothing.
    if (editor)
        editor->incUpdatesEnabled();
}

CEditor::LateUpdater::~LateUpdater()
{
    if (editor)
        editor->decUpdatesEnabled();
}

// --- CEditor --------------------------------------------------------------------------------------------

CEditor::CEditor(MainEditorPageHost* mainEditor) : CBgFrame(nullptr, nullptr), mainEditor(mainEditor)
{
    // Made here and not on demand, because compareMode and renewCompareMask use the mask without a
    // null check. As a child of the page it is deleted with it.
    compareMask = new QLabel(this, Qt::WindowFlags());
    compareMask->hide();
}

CEditor::~CEditor() = default;

void CEditor::initialize(R7QIMemAPI* api)
{
    memAPI = api;
    if (memAPI)
        (void)memAPI->MAPI_assignServer(this, -1, -1, -1);
    followMode();
}

void CEditor::followMode()
{
    // The notifier calls updateMode on later changes of the mode; the direct call at the end reads
    // the present value, so voiceMode is right before the first change arrives.
    if (!memAPI)
        return;
    modeNotifier = CSimpleNotifier::Create(*memAPI, this, QStringLiteral("00kEditorState/kMode"), 0,
                                           SLOT(updateMode()), nullptr, nullptr);
    updateMode();
}

void CEditor::refresh() {}

void CEditor::compareMode(bool on)
{
    compareMask->hide();
    if (on)
    {
        // The mask takes the page's size as it is now, so a page resized during a compare needs
        // renewCompareMask to be covered again.
        compareMask->setGeometry(0, 0, width(), height());
        compareMask->raise();
        QPixmap tint(size());
        // Outside a compare (the main window does not ask for a mask then) the mask stays clear.
        tint.fill(Qt::transparent);
        // A page without a host counts as outside a compare and gets the clear mask.
        const int kind = mainEditor ? mainEditor->currentCompareKind() : MainEditorPageHost::kNoCompare;
        if (kind == MainEditorPageHost::kMixingCompare)
            tint.fill(MultiCompareColor);
        else if (kind == MainEditorPageHost::kVoiceCompare)
            tint.fill(VoiceCompareColor);
        compareMask->setPixmap(tint);
        compareMask->show();
    }
    // Told for both on and off, so that the host also hears when the block on key events ends.
    if (mainEditor)
        mainEditor->disableKeyEvent(this, on, QRect());
}

void CEditor::renewCompareMask()
{
    // isHidden is true just for a mask that was hidden itself, so a mask that is on gets renewed
    // even while its page is not on screen.
    if (!compareMask->isHidden())
        compareMode(true);
}

bool CEditor::canCopy()
{
    return false;
}

bool CEditor::canPaste()
{
    return false;
}

void CEditor::doCopy() {}

void CEditor::doPaste() {}

void CEditor::suspendUpdate()
{
    setUpdatesEnabled(false);
}

void CEditor::restartUpdate()
{
    setUpdatesEnabled(true);
}

void CEditor::widgetShowHide() {}

void CEditor::updateMode()
{
    // Mode value 0 is voice mode; any other value is not.
    if (modeNotifier)
        voiceMode = modeNotifier->getValue() == 0;
}

// Makes an indicator on its first request and returns the same one afterwards; the member is
// passed by reference so that it can be filled in here. A new flag starts hidden, so the caller
// has to show it.
CExpress* CEditor::editFlag(CExpress*& indicator, const QRect& rect, const char* image)
{
    if (!indicator)
    {
        indicator = new CExpress(this);
        indicator->setGeometry(rect);
        indicator->setBackgroundPixmap(QPixmap(QString::fromLatin1(image)));
        indicator->hide();
    }
    return indicator;
}

CExpress* CEditor::fileEditFlag()
{
    return editFlag(fileEditFlagIndicator, FileEditFlagRect, FileEditFlagPixmap);
}

CExpress* CEditor::globalEditFlag()
{
    return editFlag(globalEditFlagIndicator, GlobalEditFlagRect, GlobalEditFlagPixmap);
}

CExpress* CEditor::multiEditFlag()
{
    return editFlag(multiEditFlagIndicator, MultiEditFlagRect, MultiEditFlagPixmap);
}

CExpress* CEditor::voiceEditFlag()
{
    return editFlag(voiceEditFlagIndicator, VoiceEditFlagRect, VoiceEditFlagPixmap);
}

void CEditor::incUpdatesEnabled()
{
    // Only the outermost request suspends the widget. Two nested holds count 1, 2 on the way in;
    // the first release goes back to 1 and returns, the second reaches 0, restarts updates and
    // repaints.
    if (updateNesting <= 0)
    {
        updateNesting = 1;
        suspendUpdate();
    }
    else
    {
        ++updateNesting;
    }
}

void CEditor::decUpdatesEnabled()
{
    if (updateNesting > 1)
    {
        --updateNesting;
        return;
    }
    // A release without a matching hold also ends here: the count stays at 0 and does not go
    // negative, so the next hold still suspends.
    updateNesting = 0;
    restartUpdate();
    repaint();
}

void CEditor::showEvent(QShowEvent* event)
{
    // A page being shown drops any hold left on it, since it would otherwise stay blank. A hold
    // that is released later finds the count at 0 and simply restarts and repaints once more.
    updateNesting = 0;
    restartUpdate();
    CBgFrame::showEvent(event);
    // The words beside the controls: laid out when the page is first shown, bound and in its layout; the
    // layer follows the controls shown and hidden afterwards.
    if (!NS_Widgets::CCaptionLayer::of(this))
        installPageCaptions(this, memAPI);
}

void installPageCaptions(QWidget* form, R7QIMemAPI* api)
{
    // A bound control is named as the info area names it: its parameter's name in the instrument's tables.
    NS_Widgets::CCaptionLayer::install(
        form,
        [api](QWidget* widget)
        {
            // The control classes reach TMemProxy beside QWidget, so this is a cross cast; it
            // gives null for a plain widget. The address is read only once the proxy says it is
            // ready.
            auto* proxy = dynamic_cast<TMemProxy*>(widget);
            QString name;
            if (api && proxy && proxy->memAPIReady())
                (void)api->MAPI_getParamName(proxy->element, proxy->param, proxy->channel, name, nullptr);
            // Widgets without a parameter name, bound or not, can still be captioned through their
            // "namedAddress" property. The function keeps the bare api pointer, which must stay
            // valid for as long as the layer asks for names.
            if (name.isEmpty())
                name = NS_Widgets::nameOfAddress(widget->property("namedAddress").toString());
            return name;
        });
}

// --- CPartEditor ----------------------------------------------------------------------------------------

CPartEditor::CPartEditor(MainEditorPageHost* mainEditor) : CEditor(mainEditor) {}

CPartEditor::~CPartEditor() = default;

void CPartEditor::initialize(R7QIMemAPI* api)
{
    // No assignment here, unlike the base: the part is not known yet, and setPart makes the
    // assignment.
    memAPI = api;
    followMode();
}

void CPartEditor::setPart(int newPart)
{
    part = newPart;
    if (memAPI)
        (void)memAPI->MAPI_assignServerPart(this, part);
    renewCompareMask();
}

// For a change of part number that must leave the existing assignment alone; the compare mask is
// still renewed.
void CPartEditor::setPartWithoutAssign(int newPart)
{
    part = newPart;
    renewCompareMask();
}

QList<QString> CPartEditor::excludeCopyParameterList() const
{
    return {};
}

QList<QString> CPartEditor::excludeDiffModeCopyParameterList() const
{
    return {};
}

void CPartEditor::updateVoiceType() {}

void CPartEditor::setVoiceType(bool drum)
{
    // Stored before the hook runs, so that an override of updateVoiceType reads the new kind.
    drumVoice = drum;
    updateVoiceType();
}

// --- CElementEditor -------------------------------------------------------------------------------------

CElementEditor::CElementEditor(MainEditorPageHost* mainEditor) : CPartEditor(mainEditor) {}

CElementEditor::~CElementEditor() = default;

void CElementEditor::setPart(int newPart)
{
    // A change of part keeps the element chosen last, so the page stays on the same element of the
    // new part.
    setPartElement(newPart, element);
}

void CElementEditor::setPartElement(int newPart, int newElement)
{
    part = newPart;
    element = newElement;
    if (memAPI)
        (void)memAPI->MAPI_assignServerPartElement(this, part, element);
    renewCompareMask();
}
