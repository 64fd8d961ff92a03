/*
 * Runs a panel that shows either sixteen generic knobs or an embedded editor, depending on the
 * value of the effect type pop-up. setElement and appendAddOn prepare the parameter addresses and
 * the table of types with editors; initialize supplies the memory API, without which typeChange
 * leaves the display alone. A changed type reaches typeChange through a restartable timer, or at
 * once while a binding is in progress. The embedded editor lives only while the panel is shown:
 * hiding deletes it and showing asks for it again.
 */
#include "effects/EffectParamSuperClass.h"

#include <QApplication>
#include <QHideEvent>
#include <QShowEvent>

#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/FontAdjust.h"
#include "widgets/Express.h"
#include "widgets/LabelDisplay.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"
#include "widgets/WidgetSeams.h"

namespace EffectParamSuperClassDetail
{

// As an int this is negative (-2147483640), so the result test in typeChange sees a failure
// whenever no editor was requested.
constexpr int kFailed = static_cast<int>(0x80000008u);

// Whether the keyboard focus lies on the widget or inside it.
bool holdsFocus(const QWidget* widget)
{
    const QWidget* focus = QApplication::focusWidget();
    return widget && focus && (focus == widget || widget->isAncestorOf(focus));
}

} // namespace EffectParamSuperClassDetail

EffectParamSuperClass::EffectParamSuperClass(QWidget* parent) : CBgFrame(parent, nullptr)
{
    setupUi(this);
    NS_Utilities::adjustFont(this);

    CExpress* const formTitles[16] = {
        effectTitleParam1,  effectTitleParam2,  effectTitleParam3,  effectTitleParam4,
        effectTitleParam5,  effectTitleParam6,  effectTitleParam7,  effectTitleParam8,
        effectTitleParam9,  effectTitleParam10, effectTitleParam11, effectTitleParam12,
        effectTitleParam13, effectTitleParam14, effectTitleParam15, effectTitleParam16};
    CPopupDial* const formDials[16] = {
        effectDialParam1,  effectDialParam2,  effectDialParam3,  effectDialParam4,
        effectDialParam5,  effectDialParam6,  effectDialParam7,  effectDialParam8,
        effectDialParam9,  effectDialParam10, effectDialParam11, effectDialParam12,
        effectDialParam13, effectDialParam14, effectDialParam15, effectDialParam16};
    CTextSlider* const formTexts[16] = {
        effectTextParam1,  effectTextParam2,  effectTextParam3,  effectTextParam4,
        effectTextParam5,  effectTextParam6,  effectTextParam7,  effectTextParam8,
        effectTextParam9,  effectTextParam10, effectTextParam11, effectTextParam12,
        effectTextParam13, effectTextParam14, effectTextParam15, effectTextParam16};
    for (int i = 0; i < 16; ++i)
    {
        titles[i] = formTitles[i];
        dials[i] = formDials[i];
        texts[i] = formTexts[i];
    }

    typeChangeTimer = NS_Widgets::timerSource().create(this);
    connect(typeChangeTimer, &NS_Widgets::CWidgetTimer::timeout, this, [this] { typeChange(); });
    connect(effectType, qOverload<int>(&QAbstractSlider::valueChanged), this,
            &EffectParamSuperClass::typeChangeRequest);
    // A left-button press on the category label opens the type list (unless it is open already).
    connect(effectCategory, SIGNAL(clicked()), effectType, SLOT(openConfirm()));

    // The knob frame leaves the stack and lies over it at the same place: knob mode shows it, add-on mode
    // hides it and lets the add-on frame underneath show.
    stackParamAddOn->removeWidget(effectParamBackground);
    // setParent hides the widget, which is why show follows. The geometry is copied once here and
    // does not follow the stack afterwards.
    effectParamBackground->setParent(this);
    effectParamBackground->setGeometry(stackParamAddOn->geometry());
    effectParamBackground->show();
    stackParamAddOn->setCurrentWidget(effectAddOnBackground);
}

EffectParamSuperClass::~EffectParamSuperClass()
{
    // Stopped first so that no timeout can start a type change while the panel is being taken
    // apart.
    if (typeChangeTimer)
        typeChangeTimer->stop();
    if (memAPI)
        memAPI->MAPI_disconnectBeforeTypeChange(effectType);
    dropAddOnEditor();
    // An open list is closed while the panel is whole: closing it puts the pop-up's spin part back, which
    // needs the window it lies in.
    effectType->popupClose();
    effectPreset->popupClose();
}

void EffectParamSuperClass::initialize(R7QIMemAPI* api)
{
    memAPI = api;
    if (!api)
        return;
    api->MAPI_assignServer(this, -1, -1, -1);
    MainEditorIEditorExtensions::setEffectCategoryTypeList(effectType, api, 0);
    api->MAPI_connectBeforeTypeChange(effectType, this, SLOT(typeChangeStart()));
}

// Builds addresses from element + "/kParameter1" to "/kParameter16"; the dial and text of a slot
// share one address. The undo lists nest: the category's covers type, preset and parameters, the
// type's covers preset and parameters, and the preset's covers the parameters alone.
void EffectParamSuperClass::setElement(const QString& element)
{
    QString parameters;
    for (int i = 0; i < 16; ++i)
    {
        const QString address = element + QLatin1Char('/') + QStringLiteral("kParameter%1").arg(i + 1);
        if (!parameters.isEmpty())
            parameters += QLatin1Char(';');
        parameters += address;
        dials[i]->setNamedAddress(address);
        texts[i]->setNamedAddress(address);
    }
    const QString type = element + QStringLiteral("/kTypeIndex");
    const QString preset = element + QStringLiteral("/kTemplateNumber");
    effectCategory->setNamedAddress(element + QStringLiteral("/kCategoryIndex"));
    effectCategory->setUndoNamedAddressList(type + QLatin1Char(';') + preset + QLatin1Char(';') + parameters);
    effectType->setNamedAddress(type);
    effectType->setUndoNamedAddressList(preset + QLatin1Char(';') + parameters);
    effectPreset->setNamedAddress(preset);
    effectPreset->setUndoNamedAddressList(parameters);
}

void EffectParamSuperClass::appendAddOn(int key, const QUuid& classId, int subId)
{
    // The first registration of a key wins; a later one for the same key is ignored.
    if (!addOnMap.contains(key))
        addOnMap.insert(key, qMakePair(classId, subId));
}

// Either output pointer may be null, and on a miss neither target is written.
bool EffectParamSuperClass::addOnFor(int key, QUuid* classId, int* subId) const
{
    const auto row = addOnMap.constFind(key);
    if (row == addOnMap.constEnd())
        return false;
    if (classId)
        *classId = row->first;
    if (subId)
        *subId = row->second;
    return true;
}

bool EffectParamSuperClass::typeChangePending() const
{
    return typeChangeTimer && typeChangeTimer->isActive();
}

void EffectParamSuperClass::typeChangeRequest()
{
    // A hidden panel can skip the request because showEvent runs typeChange anyway.
    if (!isVisible())
        return;
    if (assigning)
    {
        typeChange();
        return;
    }
    // Restarting folds a run of quick changes into one refresh: of three changes closer together
    // than kTypeChangeDelay, only the last lets the timer run out, and typeChange reads the value
    // current by then.
    typeChangeTimer->stop();
    typeChangeTimer->start(kTypeChangeDelay);
}

void EffectParamSuperClass::typeChangeStart() {}

void EffectParamSuperClass::typeChange()
{
    using namespace EffectParamSuperClassDetail;
    // A direct call also settles a pending request, so the same change is not handled a second
    // time when the timer would have fired.
    if (typeChangeTimer->isActive())
        typeChangeTimer->stop();
    if (!memAPI || !isVisible())
        return;

    QWidget* editor = nullptr;
    int result = kFailed;
    QUuid classId;
    int subId = 0;
    if (addOnFor(effectType->value(), &classId, &subId))
    {
        // Without client services (a memory API the component never associated) there is no editor to
        // open: the knobs stand in.
        if (IClientServices* services = memAPI->MAPI_cs())
            result = services->CS_openEditor(classId, subId, &editor, nullptr, false);
    }

    // Also taken when editor is null, which removes the old editor once the type has none. If the
    // services hand back the editor already held, it is kept.
    if (addOnEditor.data() != editor)
    {
        dropAddOnEditor();
        addOnEditor = editor;
    }

    // Both tests matter: a success code without a widget falls through to the knobs, and a widget
    // that came with a failure code is deleted there.
    if (result >= 0 && addOnEditor)
    {
        effectParamBackground->hide();
        // Centres the editor over the knob frame's area: a frame 375 wide and an editor 355 wide
        // give dx 10. An editor larger than the frame gets a negative offset.
        const int dx = (effectParamBackground->width() - addOnEditor->width()) / 2;
        const int dy = (effectParamBackground->height() - addOnEditor->height()) / 2;
        memAPI->MAPI_cs()->CS_reparent(addOnEditor, effectAddOnBackground, QPoint(dx, dy), true);
        assignAddOn();
        return;
    }

    effectParamBackground->show();
    dropAddOnEditor();
    for (int i = 0; i < 16; ++i)
    {
        QString name;
        bool valid = false;
        // Validity is decided slot by slot, so the visible knobs need not be consecutive. An
        // invalid slot keeps its title label but with empty text, so no name of the previous type
        // stays behind.
        memAPI->MAPI_getParamName(dials[i]->element, dials[i]->param, dials[i]->channel, name, &valid);
        if (valid)
        {
            titles[i]->setText(name);
            dials[i]->process(nullptr, 0, 0);
            texts[i]->process(nullptr, 0, 0);
            dials[i]->show();
            texts[i]->show();
            dials[i]->updateDial();
        }
        else
        {
            titles[i]->setText(QString());
            dials[i]->hide();
            texts[i]->hide();
        }
    }
}

void EffectParamSuperClass::assignAddOn()
{
    if (memAPI && addOnEditor)
        memAPI->MAPI_assignServer(addOnEditor.data(), -1, -1, -1);
}

void EffectParamSuperClass::showEvent(QShowEvent* event)
{
    // Qt already reports the widget as visible when it delivers this event, so the visibility test
    // in typeChange passes.
    typeChange();
    CBgFrame::showEvent(event);
}

void EffectParamSuperClass::hideEvent(QHideEvent* event)
{
    CBgFrame::hideEvent(event);
    dropAddOnEditor();
}

void EffectParamSuperClass::dropAddOnEditor()
{
    QWidget* editor = addOnEditor.data();
    // Cleared before the focus move and the deletion, so that code triggered by either finds no
    // editor here rather than one about to go.
    addOnEditor = nullptr;
    if (!editor)
        return;
    // Focus inside the editor is moved to the panel first; otherwise it would be lost with the
    // deleted widget.
    if (EffectParamSuperClassDetail::holdsFocus(editor))
        setFocus(Qt::OtherFocusReason);
    delete editor;
}
