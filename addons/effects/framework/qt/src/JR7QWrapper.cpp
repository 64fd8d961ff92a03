/*
 * Links the effect framework to the Qt panel widget it keeps as host. It owns the effect and the
 * GUI editor, which it closes or disposes of and then deletes when they are replaced, while the
 * parameter storage is only borrowed. Property calls go straight to the effect or the editor and
 * answer false when there is none. A parameter change goes to the host as a device value if its
 * slot is bound, and otherwise directly to the effect. The bitmap, menu and text back ends are
 * created here too; the menu and text ones decline focus.
 */
#include "effectframeworkqt/JR7QWrapper.h"

#include <QString>

#include "effectframeworkqt/JR7QBackEnds.h"
#include "effectframeworkqt/JR7QParameterStorage.h"
#include "effectframeworkqt/PvxEditor.h"

JR7QWrapper::JR7QWrapper(PvxEditor* host) : host(host) {}

JR7QWrapper::~JR7QWrapper()
{
    // The editor goes first, while effect and storage are still set, so a call it makes through
    // the wrapper on closing still finds both.
    SetGuiEditor(nullptr);
    SetEffect(nullptr);
    SetParameterStorage(nullptr);
}

bool JR7QWrapper::KVP_SetEditorProperty(long id, const void* data)
{
    return guiEditor != nullptr && guiEditor->SetEditorProperty(id, data);
}

bool JR7QWrapper::KVP_GetEditorProperty(long id, void* data)
{
    return guiEditor != nullptr && guiEditor->GetEditorProperty(id, data);
}

void JR7QWrapper::KVP_ParameterInfoChanged(long) {}

void JR7QWrapper::KVP_GetTimeInfo(KVP_TimeInfo& info)
{
    // Value-initialises the struct first, so nothing the caller left in it survives beside the one
    // word set below.
    info = KVP_TimeInfo{};
    info.words[13] = 2;
}

void JR7QWrapper::PostConstructor() {}

void JR7QWrapper::PreDestructor() {}

void JR7QWrapper::SetEffect(JEffect* newEffect)
{
    // Setting the same effect again must stop here; otherwise the code below would delete the
    // object the member still points to.
    if (newEffect == effect)
        return;
    JEffect* old = effect;
    // The old effect is gone from the wrapper before it is disposed of, so nothing it says on the way out
    // reaches it again.
    effect = newEffect;
    if (old != nullptr)
    {
        old->DoDispose();
        delete old;
    }
}

void JR7QWrapper::SetParameterStorage(JR7QParameterStorage* storage)
{
    // Nothing is deleted here, unlike in the other two setters: the storage belongs to someone
    // else.
    parameterStorage = storage;
}

void JR7QWrapper::SetGuiEditor(JGuiEditor* editor)
{
    if (editor == guiEditor)
        return;
    JGuiEditor* old = guiEditor;
    // Swapped before DoClose, so calls that come back through the wrapper during closing meet the
    // new editor or null.
    guiEditor = editor;
    if (old != nullptr)
    {
        old->DoClose();
        delete old;
    }
}

bool JR7QWrapper::KVP_SetEffectProperty(long id, const void* data)
{
    return effect != nullptr && effect->SetEffectProperty(id, data);
}

bool JR7QWrapper::KVP_GetEffectProperty(long id, void* out)
{
    return effect != nullptr && effect->GetEffectProperty(id, out);
}

void JR7QWrapper::KVP_SetEffectParameter(long index, float value)
{
    if (parameterStorage == nullptr)
        return;
    // The storage may give an index that is no valid slot. Such a parameter, or one whose slot is
    // unbound, skips the host and reaches the effect below with its normalized value unchanged.
    const int slot = parameterStorage->KVPIndexToR7QIndex(index);
    if (slot >= 0 && slot < kKVP_R7QSlots && host != nullptr && host->isSlotBound(slot))
    {
        // The effect hears of the value when the memory API reports it back.
        host->parameterNotifier(slot, KVP_R7QDeviceValue(parameterStorage->NormalizedToJLib(index, value)));
        return;
    }
    if (effect != nullptr)
        effect->DoSetParameter(index, value);
}

void JR7QWrapper::KVP_SetSize(long, long) {}

void JR7QWrapper::KVP_DoIdleStuff() {}

JBitmapImp* JR7QWrapper::KVP_CreateBitmapImp(long id)
{
    const char* name =
        parameterStorage != nullptr ? parameterStorage->KVPResourceIDToR7QPixmapName(id) : nullptr;
    // An id without a pixmap name, or a wrapper without storage, gives a null bitmap.
    if (name == nullptr)
        return nullptr;
    return new JR7QBitmapImp(id, QString::fromLatin1(name));
}

JMatrixMenuImp* JR7QWrapper::KVP_CreateMatrixMenuImp()
{
    return new JR7QMatrixMenuImp;
}

JTextEditImp* JR7QWrapper::KVP_CreateTextEditImp()
{
    return new JR7QTextEditImp;
}

// JR7QTextEditImp ------------------------------------------------------------------------------------------

JR7QTextEditImp::JR7QTextEditImp() = default;

JR7QTextEditImp::~JR7QTextEditImp() = default;

void JR7QTextEditImp::SetText(const char*) {}

void JR7QTextEditImp::GetText(char*, long) {}

bool JR7QTextEditImp::TakeFocus(JEvent*, const JPoint&, long, long, unsigned long)
{
    return false;
}

bool JR7QTextEditImp::LooseFocus(bool)
{
    return false;
}

// JR7QMatrixMenuImp ----------------------------------------------------------------------------------------

JR7QMatrixMenuImp::JR7QMatrixMenuImp() = default;

JR7QMatrixMenuImp::~JR7QMatrixMenuImp() = default;

bool JR7QMatrixMenuImp::TakeFocus(JEvent*, const JPoint&, long, long, unsigned long)
{
    return false;
}

bool JR7QMatrixMenuImp::LooseFocus(bool)
{
    return false;
}
