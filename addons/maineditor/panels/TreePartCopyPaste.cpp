// Page copy and paste of the part tree: the selection's pages collected into a parameter list and put on the
// clipboard, or a clipboard payload written through the pages' bound widgets into the current part and
// element (or drum key), with the flash over the tree item concerned.

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <memory>

#include "effects/PartCommonEffect.h"
#include "maineditor/InfoArea.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/MemProxy.h"
#include "memapi/Notifiers.h"
#include "pages/ElementAll.h"
#include "pages/ElementAmplitudeLevelPanAEG.h"
#include "pages/ElementAmplitudeScale.h"
#include "pages/ElementFilterScale.h"
#include "pages/ElementFilterTypeFEG.h"
#include "pages/ElementLFOEQ.h"
#include "pages/ElementOscillatorPitch.h"
#include "pages/PartCommonArpeggiator.h"
#include "pages/PartCommonControlSet.h"
#include "pages/PartCommonGeneral.h"
#include "pages/PartCommonLFO.h"
#include "panels/PageClipboard.h"
#include "panels/TreeLayout.h"
#include "panels/Trees.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/FontAdjust.h"
#include "widgets/GraphEdit.h"
#include "widgets/WidgetSeams.h"

namespace TreePartCopyPaste_cpp
{

// The rectangles of a page button and of a sub-page button that a flash covers, in the button's coordinates.
const QRect kEditorSelectRect(8, 0, 124, 16);
// Sub-page buttons are framed from their left edge, while kEditorSelectRect leaves the first 8
// pixels of a page button out of the frame.
const QRect kEditorSelectSubRect(0, 0, 124, 16);
const QColor kFlashFrameColor(255, 255, 255, 255);
constexpr int kFlashTime = 500;

// A proxy contributes while it is connected and its address is complete.
TMemProxy* boundProxy(QObject* object)
{
    // The cast yields null both for a null object and for one that is no proxy, so callers may
    // pass in any child they meet while walking a page.
    auto* proxy = dynamic_cast<TMemProxy*>(object);
    if (!proxy || !proxy->isConnected() || !proxy->memAPIReady())
        return nullptr;
    return proxy;
}

// Shorter keys are left out even when they start with the right letter: "F1" is refused, "F12" is
// accepted, and an empty key fails the length test.
bool copyableKey(const QString& key)
{
    return key.size() >= 3 && key.startsWith(QLatin1Char('F'));
}

// Names a page class for the row visitor.
template <class P> struct PageTag
{
    using type = P;
};

} // namespace TreePartCopyPaste_cpp

// --- Collecting and applying -----------------------------------------------------------------------------

void TreePart::getParameterList(QObject* object, PageClipboard::ParameterList& list,
                                const QList<QString>& exclude) const
{
    using namespace TreePartCopyPaste_cpp;
    // Returning here also skips the recursion below, so nothing inside a graph is collected,
    // neither its own proxy nor those of its children. setParameterList has no such stop.
    if (!object || !m_memApi || qobject_cast<CGraphEdit*>(object))
        return;
    if (TMemProxy* proxy = boundProxy(object))
    {
        const QString key = proxy->namedAddress();
        // The list holds one value per named address. When several widgets show the same
        // parameter, the first one met in the depth-first walk supplies the value and the later
        // ones are passed over.
        if (copyableKey(key) && !exclude.contains(key) && !list.contains(key))
        {
            if (m_memApi->MAPI_isStringParam(proxy->element, proxy->param, proxy->channel))
            {
                QString text;
                // A string that can't be read leaves its key out of the list, so a paste won't
                // touch that parameter instead of writing an empty text to it.
                if (m_memApi->MAPI_getStringParam(proxy->element, proxy->param, proxy->channel, text) == 0)
                    list.insert(key, QVariant(text));
            }
            else
            {
                list.insert(key, QVariant(m_memApi->MAPI_getIndParam(proxy->element, proxy->param,
                                                                     proxy->channel, false, nullptr)));
            }
        }
    }
    // The children are visited whatever happened to the object itself: an excluded or unbound
    // widget holds back only its own parameter, not those below it.
    for (QObject* child : object->children())
        getParameterList(child, list, exclude);
}

// Walks the page rather than the list: each bound widget looks up its own key, so entries for
// which this page has no widget are ignored. The list gives only the value. The destination is the
// proxy's own element, param and channel, which is why the page must be bound to the target before
// this runs.
void TreePart::setParameterList(QObject* object, const PageClipboard::ParameterList& list,
                                const QList<QString>& exclude) const
{
    using namespace TreePartCopyPaste_cpp;
    if (!object || !m_memApi)
        return;
    if (TMemProxy* proxy = boundProxy(object))
    {
        const QString key = proxy->namedAddress();
        const auto found = list.constFind(key);
        if (found != list.constEnd() && !exclude.contains(key))
        {
            const QVariant& value = found.value();
            // The type stored in the variant picks the setter, int or string. A value of another
            // type is skipped without a write.
            if (value.typeId() == QMetaType::Int)
            {
                // A payload is anyone's bytes: a value outside the parameter's range lands on its nearer end.
                int wanted = value.toInt();
                // Both error flags start as failures, so the range is trusted only after each
                // query has reported 0. With a range of 0 to 127, a wanted 200 becomes 127 and -5
                // becomes 0. The low <= high test is needed because std::clamp has undefined
                // behaviour when its bounds are reversed. Without a usable range the value is
                // passed on unchanged.
                int minError = -1;
                int maxError = -1;
                const int low =
                    m_memApi->MAPI_getIndParamMin(proxy->element, proxy->param, proxy->channel, &minError);
                const int high =
                    m_memApi->MAPI_getIndParamMax(proxy->element, proxy->param, proxy->channel, &maxError);
                if (minError == 0 && maxError == 0 && low <= high)
                    wanted = std::clamp(wanted, low, high);
                (void)m_memApi->MAPI_setIndParam(proxy->element, proxy->param, proxy->channel, wanted,
                                                 m_memApi->MAPI_dirtyAllFlags(nullptr), IMemAPI::ePostUpdate);
            }
            else if (value.typeId() == QMetaType::QString)
            {
                (void)m_memApi->MAPI_setStringParam(proxy->element, proxy->param, proxy->channel,
                                                    value.toString());
            }
        }
    }
    for (QObject* child : object->children())
        setParameterList(child, list, exclude);
}

// Binds a page to the current part (and element, or for a drum voice the selected drum key) unless it is
// bound there already.
void TreePart::bindForCopy(CEditor* page)
{
    // m_assignedPart and m_assignedElement remember what each page was last bound to, and a match
    // skips the binding. They hold only as long as whoever binds a page records it here and
    // whoever destroys one removes its entry.
    if (!m_memApi || !page)
        return;
    // A negative m_part means part 0 here, and doPaste and createMimeData map it the same way, so
    // all of them address the same part.
    const int part = std::max(m_part, 0);
    CEditor::LateUpdater quiet(page);
    if (auto* elementPage = qobject_cast<CElementEditor*>(page))
    {
        const int element = boundElement();
        // A page without an entry reads as -1, which can't equal the part because that was raised
        // to at least 0. A new page is therefore bound on its first visit.
        if (m_assignedPart.value(elementPage, -1) == part &&
            m_assignedElement.value(elementPage, -1) == element)
            return;
        elementPage->setPartElement(part, element);
        m_assignedPart.insert(elementPage, part);
        m_assignedElement.insert(elementPage, element);
    }
    else if (auto* partPage = qobject_cast<CPartEditor*>(page))
    {
        if (m_assignedPart.value(partPage, -1) == part)
            return;
        partPage->setPart(part);
        m_assignedPart.insert(partPage, part);
    }
}

// Reads from the open page when there is one, so that its widgets serve as the map of parameters,
// and otherwise from a page that lives only for this call. Both routes leave out the keys the page
// class names in excludeCopyParameterList.
template <class P> void TreePart::collectPage(Page which, PageClipboard::ParameterList& list)
{
    if (auto* page = qobject_cast<P*>(m_pages[which].data()))
    {
        bindForCopy(page);
        getParameterList(page, list, page->excludeCopyParameterList());
        return;
    }
    if (!m_window)
        return;
    // Never opened (or closed since): a page made for this copy only; the tree keeps no page.
    auto page = std::make_unique<P>(m_window);
    page->setVoiceType(m_drum);
    if (m_memApi)
        page->initialize(m_memApi);
    // Binding has to come before the walk: boundProxy rejects a proxy whose address is incomplete,
    // so an unbound page would add nothing to the list.
    bindForCopy(page.get());
    getParameterList(page.get(), list, page->excludeCopyParameterList());
    // The page dies at the end of this function. A later page could be allocated at the same
    // address, and a leftover entry would make bindForCopy take it for already bound.
    m_assignedPart.remove(page.get());
    m_assignedElement.remove(page.get());
}

template <class P>
void TreePart::applyPage(Page which, const PageClipboard::ParameterList& list, bool modeDiffers)
{
    // The raw pointer is used from here on for either kind of page. The unique_ptr is filled only
    // when a page had to be made, so an open page is never deleted here and a non-null temporary
    // marks the one whose entries must be removed.
    P* page = qobject_cast<P*>(m_pages[which].data());
    std::unique_ptr<P> temporary;
    if (!page)
    {
        if (!m_window)
            return;
        temporary = std::make_unique<P>(m_window);
        page = temporary.get();
        page->setVoiceType(m_drum);
        if (m_memApi)
            page->initialize(m_memApi);
    }
    bindForCopy(page);
    // Exclusions apply on this side only when the payload's mode differs from the current one;
    // otherwise each key found in the list is written. The keys left out at copy time are a
    // separate list, used by collectPage.
    setParameterList(page, list, modeDiffers ? page->excludeDiffModeCopyParameterList() : QList<QString>());
    if (temporary)
    {
        m_assignedPart.remove(page);
        m_assignedElement.remove(page);
    }
}

// Copy and paste share this one choice of pages, so both cover the same set for a given scope.
// With apply false the list is filled; with apply true it is only read, and modeDiffers matters
// only then.
void TreePart::visitCopyPages(PageClipboard::ParameterList& list, bool apply, bool modeDiffers)
{
    // The tag is an empty object whose type carries the page class, which lets one generic lambda
    // call the right template instance. The class and the Page index must belong together, since
    // the index finds the open page and the class is what it is cast to.
    auto visit = [&](auto tag, Page which)
    {
        using P = typename decltype(tag)::type;
        if (apply)
            applyPage<P>(which, list, modeDiffers);
        else
            collectPage<P>(which, list);
    };
    using TreePartCopyPaste_cpp::PageTag;
    switch (m_copyScope)
    {
    // Scope 0 takes the five part common pages into one list. A parameter shown on two of them is
    // stored from the earlier page.
    case 0:
        visit(PageTag<PartCommonGeneral>{}, PageGeneral);
        visit(PageTag<PartCommonArpeggiator>{}, PageArpeggiator);
        visit(PageTag<PartCommonControlSet>{}, PageControlSet);
        visit(PageTag<PartCommonLFO>{}, PageLFO);
        visit(PageTag<PartCommonEffect>{}, PageEffect);
        break;
    // Scope 1 takes just the part common page that is currently selected, and nothing when none
    // is.
    case 1:
        switch (m_state.partCommonEditor)
        {
        case PartCommonGeneralEditor:
            visit(PageTag<PartCommonGeneral>{}, PageGeneral);
            break;
        case PartCommonArpeggiatorEditor:
            visit(PageTag<PartCommonArpeggiator>{}, PageArpeggiator);
            break;
        case PartCommonControlSetEditor:
            visit(PageTag<PartCommonControlSet>{}, PageControlSet);
            break;
        case PartCommonLFOEditor:
            visit(PageTag<PartCommonLFO>{}, PageLFO);
            break;
        case PartCommonEffectEditor:
            visit(PageTag<PartCommonEffect>{}, PageEffect);
            break;
        default:
            break;
        }
        break;
    // Scope 2 takes the six element pages, including both filter and both amplitude sub-pages,
    // whichever of them is selected.
    case 2:
        visit(PageTag<ElementOscillatorPitch>{}, PageOscillatorPitch);
        visit(PageTag<ElementFilterTypeFEG>{}, PageFilterTypeFEG);
        visit(PageTag<ElementFilterScale>{}, PageFilterScale);
        visit(PageTag<ElementAmplitudeLevelPanAEG>{}, PageAmplitudeLevelPanAEG);
        visit(PageTag<ElementAmplitudeScale>{}, PageAmplitudeScale);
        visit(PageTag<ElementLFOEQ>{}, PageLFOEQ);
        break;
    case 3:
        switch (m_state.elementEditor)
        {
        case ElementOscillatorPitchEditor:
            visit(PageTag<ElementOscillatorPitch>{}, PageOscillatorPitch);
            break;
        case ElementFilterEditor:
            // Filter and amplitude have two sub-pages each, so the second state decides. If it
            // names neither, no page is visited and a copy ends with an empty list.
            if (m_state.filterEditor == FilterTypeFEGEditor)
                visit(PageTag<ElementFilterTypeFEG>{}, PageFilterTypeFEG);
            else if (m_state.filterEditor == FilterScaleEditor)
                visit(PageTag<ElementFilterScale>{}, PageFilterScale);
            break;
        case ElementAmplitudeEditor:
            if (m_state.amplitudeEditor == AmplitudeLevelPanAEGEditor)
                visit(PageTag<ElementAmplitudeLevelPanAEG>{}, PageAmplitudeLevelPanAEG);
            else if (m_state.amplitudeEditor == AmplitudeScaleEditor)
                visit(PageTag<ElementAmplitudeScale>{}, PageAmplitudeScale);
            break;
        case ElementLFOEQEditor:
            visit(PageTag<ElementLFOEQ>{}, PageLFOEQ);
            break;
        default:
            break;
        }
        break;
    case 4:
        // For a drum voice this scope visits no page, so a copy collects nothing.
        if (!m_drum)
            visit(PageTag<ElementAll>{}, PageElementAll);
        break;
    default:
        break;
    }
}

// --- Clipboard ---------------------------------------------------------------------------------------------

bool TreePart::isEnableMimeData(const QMimeData* data, const char* type) const
{
    return PageClipboard::isEnableMimeData(data, type, m_drum);
}

// Returns null when there is no type or the payload comes out empty. Otherwise the caller owns the
// new object until it hands it to the clipboard.
QMimeData* TreePart::createMimeData(const PageClipboard::ParameterList& list, const char* type) const
{
    using namespace PageTrees_cpp;
    if (!type)
        return nullptr;
    // The voice type is read from the current part and written into the payload along with the
    // mode. Without a memory interface it is given as 0.
    const int voiceType =
        m_memApi ? m_memApi->MAPI_getIndParam(kVoiceCommon, kVoiceType,
                                              static_cast<short>(std::max(m_part, 0)), false, nullptr)
                 : 0;
    const QByteArray payload =
        PageClipboard::writePayload(list, m_window && m_window->isVoiceMode(), voiceType);
    if (payload.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(type), payload);
    return data;
}

PageClipboard::ParameterList TreePart::parseMimeData(const QMimeData* data, const char* type,
                                                     bool* modeDiffers) const
{
    return PageClipboard::parseMimeData(data, type, m_window && m_window->isVoiceMode(), modeDiffers);
}

// True for the scopes 0 to 4 that visitCopyPages handles. It promises no data: doCopy still leaves
// the clipboard alone when there is no type or nothing was collected.
bool TreePart::canCopy() const
{
    return m_copyScope < 5;
}

// The type depends on the scope and on the page selected within it, so the answer can change with
// the selection while the clipboard stays the same.
bool TreePart::canPaste() const
{
    const char* type =
        PageClipboard::mimeTypeFor(m_copyScope, m_state.partCommonEditor, m_state.elementEditor,
                                   m_state.filterEditor, m_state.amplitudeEditor, m_drum);
    if (!type)
        return false;
    return isEnableMimeData(QApplication::clipboard()->mimeData(QClipboard::Clipboard), type);
}

void TreePart::doCopy()
{
    const char* type =
        PageClipboard::mimeTypeFor(m_copyScope, m_state.partCommonEditor, m_state.elementEditor,
                                   m_state.filterEditor, m_state.amplitudeEditor, m_drum);
    if (!type)
        return;
    QRect area;
    // The flash comes before the collecting, so it shows even when the list turns out empty.
    // doPaste flashes only once it has values to write.
    if (QWidget* target = flashTarget(area))
        flashWidget(target, area);
    PageClipboard::ParameterList list;
    visitCopyPages(list, false, false);
    if (list.isEmpty())
        return;
    if (QMimeData* data = createMimeData(list, type))
    {
        // The clipboard takes ownership of the data object here, so it must not be deleted or used
        // afterwards.
        QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
        if (m_window)
            m_window->updateMenuEnable(false);
    }
}

void TreePart::doPaste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // Created ahead of the checks and alive until the function returns, so it spans the page
    // writes, both correction switches and the undo flush. The early exits abort it, as nothing
    // has been written by then.
    MainEditorIEditorExtensions::LateSynchronizer batch(m_window, false);
    const char* type =
        PageClipboard::mimeTypeFor(m_copyScope, m_state.partCommonEditor, m_state.elementEditor,
                                   m_state.filterEditor, m_state.amplitudeEditor, m_drum);
    // The clipboard may have changed since the menu asked: the voice type is checked again here.
    if (!type || !isEnableMimeData(data, type))
    {
        batch.abort();
        return;
    }
    bool modeDiffers = false;
    PageClipboard::ParameterList list = parseMimeData(data, type, &modeDiffers);
    if (list.isEmpty())
    {
        batch.abort();
        return;
    }
    QRect area;
    if (QWidget* target = flashTarget(area))
        flashWidget(target, area);
    // Only the element scopes 2 and 3 switch the correction; the part common scopes and scope 4
    // write with it untouched.
    const bool elementRow = m_copyScope == 2 || m_copyScope == 3;
    // The pages of a drum voice are bound to the selected drum key: its correction is the one switched off.
    const int element = boundElement();
    const int part = std::max(m_part, 0);
    // Correction is off while the pages write their values one after another and is switched on
    // again right after. Part and element are kept in locals so that both calls name the same
    // target. A return added between the two would leave it off.
    if (elementRow && m_memApi)
        (void)m_memApi->MAPI_changeCorrectType(part, element, false);
    visitCopyPages(list, true, modeDiffers);
    if (elementRow && m_memApi)
        (void)m_memApi->MAPI_changeCorrectType(part, element, true);
    if (m_memApi)
        (void)m_memApi->MAPI_flushUndoBuffers();
    if (m_window)
        m_window->updateMenuEnable(false);
}

// --- Flash
// ---------------------------------------------------------------------------------------------------

QWidget* TreePart::flashTarget(QRect& rect) const
{
    using namespace TreePartCopyPaste_cpp;
    // The form's item when the tree has it, else the tree's own button for that item.
    auto item = [this](const char* name, QWidget* fallback) -> QWidget*
    {
        if (auto* found = findChild<QWidget*>(QLatin1String(name)))
            return found;
        return fallback;
    };
    // An empty rectangle tells flashWidget to frame the whole widget. Only the page and sub-page
    // cases replace it.
    rect = QRect();
    switch (m_copyScope)
    {
    case 0:
        return item(m_drum ? "selectDrumPartCommon" : "selectNormalPartCommon",
                    m_drum ? static_cast<QWidget*>(ui.selectDrumPartCommon) : ui.selectNormalPartCommon);
    case 1:
    {
        // The order must follow both the part common editor values and the buttons from
        // ButtonGeneral on, because the same number indexes each: page 1 gives
        // "selectPartCommonArpeggiator" and ButtonGeneral + 1. The range check below guards the
        // array.
        static const char* const names[] = {"selectPartCommonGeneral", "selectPartCommonArpeggiator",
                                            "selectPartCommonControlSet", "selectPartCommonLFO",
                                            "selectPartCommonEffect"};
        const int page = m_state.partCommonEditor;
        if (page < 0 || page >= PartCommonNone)
            return nullptr;
        rect = kEditorSelectRect;
        return item(names[page], button(static_cast<Button>(ButtonGeneral + page)));
    }
    case 2:
        if (m_drum)
            return item("selectDrumKey", button(ButtonElement));
        // Object names count from 1 and the state from 0, so element 0 looks for "selectElement1".
        // The temporary byte array lives until the whole return expression is done, which keeps
        // the pointer valid during the search.
        return item(QStringLiteral("selectElement%1").arg(m_state.element + 1).toLatin1().constData(),
                    elementTab(std::clamp(m_state.element, 0, 7)));
    case 3:
        switch (m_state.elementEditor)
        {
        case ElementOscillatorPitchEditor:
            rect = kEditorSelectRect;
            return item("selectElementOscillatorPitch", button(ButtonOscillatorPitch));
        case ElementFilterEditor:
            rect = kEditorSelectSubRect;
            if (m_state.filterEditor == FilterScaleEditor)
                return item("selectElementFilterScale", button(ButtonFilterScale));
            return item("selectElementFilterTypeFEG", button(ButtonFilterTypeFEG));
        case ElementAmplitudeEditor:
            rect = kEditorSelectSubRect;
            if (m_state.amplitudeEditor == AmplitudeScaleEditor)
                return item("selectElementAmplitudeScale", button(ButtonAmplitudeScale));
            return item("selectElementAmplitudeLevelPanAEG", button(ButtonAmplitudeLevelPanAEG));
        case ElementLFOEQEditor:
            rect = kEditorSelectRect;
            return item("selectElementLFOEQ", button(ButtonLFOEQ));
        default:
            return nullptr;
        }
    case 4:
        return item("selectNormalElementAll", button(ButtonElementAll));
    default:
        return nullptr;
    }
}

void TreePart::flashWidget(QWidget* widget, const QRect& rect)
{
    using namespace TreePartCopyPaste_cpp;
    if (!widget)
        return;
    // A default QRect is invalid and stands for the full widget. A widget without any size leaves
    // an empty area, and the flash is dropped.
    const QRect area = rect.isValid() ? rect : QRect(QPoint(0, 0), widget->size());
    if (area.isEmpty())
        return;
    QPixmap picture(area.size());
    picture.fill(Qt::transparent);
    {
        // The inner block ends the painter before the picture is handed to the label; a pixmap
        // should not be copied while it is still being painted on.
        QPainter painter(&picture);
        QPen pen(kFlashFrameColor);
        pen.setCosmetic(true);
        painter.setPen(pen);
        // An outline drawn with a one-pixel pen reaches one pixel beyond the given width and
        // height. For a 124 by 16 area, 123 by 15 keeps the right and bottom edges inside the
        // picture.
        painter.drawRect(0, 0, picture.width() - 1, picture.height() - 1);
    }
    if (!m_flashLabel)
    {
        m_flashLabel = new QLabel(this);
        m_flashLabel->setObjectName(QStringLiteral("flashLabel"));
        // The label lies over the button it frames, so clicks have to pass through it for the
        // button to keep working during a flash.
        m_flashLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_flashLabel->hide();
    }
    // The label is a child of the tree, so the area is converted from the widget's coordinates to
    // the tree's. With a button at (10, 40) in the tree, an area starting at (8, 0) lands at (18,
    // 40).
    const QPoint origin = widget == this ? area.topLeft() : widget->mapTo(this, area.topLeft());
    m_flashLabel->setGeometry(QRect(origin, area.size()));
    m_flashLabel->setPixmap(picture);
    m_flashLabel->raise();
    m_flashLabel->show();
    // Paints at once instead of waiting for the event loop, because doCopy and doPaste go on
    // working through the pages in this same call.
    m_flashLabel->repaint();
    if (m_window)
        if (MainEditorInfoArea* info = m_window->getInfoArea())
            NS_Utilities::flushScreen(info->getForeignWindowWrapperID());
    // Timer and connection are made once and reused; connecting on each flash would pile up
    // handlers. The handler only hides the label, which is kept for the next flash.
    if (!m_flashTimer)
    {
        m_flashTimer = NS_Widgets::timerSource().create(this);
        connect(m_flashTimer, &NS_Widgets::CWidgetTimer::timeout, this,
                [this]
                {
                    if (m_flashLabel)
                        m_flashLabel->hide();
                });
    }
    // A flash during an earlier one starts the time afresh, so the new frame stays for the full
    // kFlashTime rather than what was left of the old one.
    m_flashTimer->stop();
    m_flashTimer->start(kFlashTime);
}

bool TreePart::isFlashing() const
{
    // isHidden asks about the label itself, not about its parents, so a running flash still counts
    // while the tree as a whole is not visible. Before the first flash both pointers are null and
    // the answer is false.
    return m_flashLabel && !m_flashLabel->isHidden() && m_flashTimer && m_flashTimer->isActive();
}
