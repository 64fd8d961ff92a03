/*
 * Holds one normalized value for a pane and ties it to a parameter through the pane's tag. User
 * input does not change the value here: keys, wheel and set-default clicks broadcast the wanted
 * value, and SetValue is what stores it and asks for a redraw. Conversions to display units use
 * the control's own procedures first, then the parameter storage, and otherwise leave the value as
 * it is. The storage also supplies range, resolution and default through UpdateParameterInfo.
 */
#include "effectframework/JControl.h"

#include "KvpMath.h"

JControl::JControl(JGuiEditor* editor, const JRect& frame, long tag) : JPane(editor)
{
    JPane::SetSize(frame);
    SetTag(tag);
}

JControl::~JControl() = default;

// Guards the storage calls that take the tag: a control with no storage, or with a tag outside 0
// to count - 1, works without a parameter.
bool JControl::TagInStorage()
{
    const long tag = GetTag();
    return storage != nullptr && tag >= 0 && tag < storage->GetNumParameters();
}

// End and Home return a step count large enough to overshoot, and StepBy clamps the result to the
// end of the range. A 0 means the key is not one for stepping.
long JControl::KeySteps(long keyCode)
{
    switch (keyCode)
    {
    case kKVP_KeyEnd:
        return 65535;
    case kKVP_KeyHome:
        return -65535;
    case kKVP_KeyPageDown:
        return -10;
    case kKVP_KeyPageUp:
        return 10;
    case kKVP_KeyLeft:
    case kKVP_KeyDown:
        return -1;
    case kKVP_KeyUp:
    case kKVP_KeyRight:
        return 1;
    default:
        return 0;
    }
}

// Returns true only when a new value was broadcast. At the end of the range the clamped result
// equals the current value, so nothing is sent and the caller sees the input as unused.
bool JControl::StepBy(long n)
{
    const float c = GetValue();
    const float v = kvp_math::Clamp01(IncrementNormalizedValue(c, n));
    if (v == c)
        return false;
    BroadcastValueChanged(GetTag(), v);
    return true;
}

bool JControl::MouseWheel(JEvent*, const JPoint&, long steps, unsigned long)
{
    return StepBy(steps);
}

bool JControl::KeyDown(JEvent*, char, long, long keyCode, unsigned long)
{
    const long n = KeySteps(keyCode);
    if (n == 0)
        return false;
    return StepBy(n);
}

bool JControl::KeyRepeat(JEvent* event, char key, long modifiers, long keyCode, unsigned long time)
{
    return KeyDown(event, key, modifiers, keyCode, time);
}

bool JControl::KeyUp(JEvent*, char, long, long, unsigned long)
{
    return false;
}

// A null storage detaches the control, which then keeps the last range and value it was given.
void JControl::SetParameterStorage(const JParameterStorageBase* s)
{
    storage = s;
    if (s != nullptr)
        UpdateParameterInfo(-1);
}

// An index of -1 means all parameters; any other index must match the tag.
void JControl::UpdateParameterInfo(long index)
{
    const long tag = GetTag();
    if (storage == nullptr || (index != -1 && index != tag) || !TagInStorage())
        return;
    SetResolution(storage->GetResolution(tag));
    SetJLibMinValue(storage->GetJLibMinValue(tag));
    SetJLibMaxValue(storage->GetJLibMaxValue(tag));
    SetDefaultValue(storage->GetNormalizedDefaultValue(tag));
    SetValue(storage->GetNormalizedValue(tag));
    // SetValue asks for a redraw only when the value differs, but a new range alone can change
    // what is shown, so the redraw is requested in any case.
    WantUpdate(true);
}

// Stores without broadcasting, so a listener can call it in answer to a broadcast without starting
// another. The value is not clamped here.
void JControl::SetValue(float v)
{
    if (v == value)
        return;
    value = v;
    WantUpdate(true);
}

float JControl::GetValue()
{
    return value;
}

void JControl::SetValueByTag(long tag, float v)
{
    if (GetTag() == tag)
        SetValue(v);
}

bool JControl::DoMouseDown_SetDefault(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                      unsigned long time)
{
    if (!IsShow() || !GetMouseEnabled())
        return false;
    JEventStateSt state(event);
    JPoint offset;
    GetEditorOffset(offset);
    // The origin must be set before the conversion below, which makes the point local to this
    // control.
    event->SetOrigin(offset);
    JPoint local = point;
    event->ConvertGlobalToLocalPoint(local);
    return MouseDown_SetDefault(event, local, buttons, modifiers, time);
}

// Broadcasts even when the value already equals the default, and returns false although it has
// acted.
bool JControl::MouseDown_SetDefault(JEvent*, const JPoint&, long, long, unsigned long)
{
    BroadcastValueChanged(GetTag(), GetDefaultValue());
    return false;
}

void JControl::SetJLibValue(float j)
{
    SetValue(JLibToNormalized(j));
}

float JControl::GetJLibValue()
{
    return NormalizedToJLib(GetValue());
}

void JControl::SetBoolValue(bool b)
{
    SetValue(b ? 1.0f : 0.0f);
}

// The middle counts as on: 0.5 gives true.
bool JControl::GetBoolValue()
{
    return GetValue() >= 0.5f;
}

void JControl::SetItemizedValue(long n)
{
    SetValue(kvp_math::ItemCentre(static_cast<double>(n), GetResolution()));
}

long JControl::GetItemizedValue()
{
    return kvp_math::ItemIndex(GetValue(), GetResolution());
}

void JControl::SetDefaultValue(float v)
{
    defaultValue = v;
}

float JControl::GetDefaultValue()
{
    return defaultValue;
}

void JControl::SetResolution(float r)
{
    resolution = r;
}

// A stored 0 reads as 0.01, so the item conversions never work with a resolution of zero.
float JControl::GetResolution()
{
    return resolution == 0.0f ? 0.01f : resolution;
}

void JControl::SetJLibMinValue(float v)
{
    jlibMin = v;
}

float JControl::GetJLibMinValue()
{
    return jlibMin;
}

void JControl::SetJLibMaxValue(float v)
{
    jlibMax = v;
}

float JControl::GetJLibMaxValue()
{
    return jlibMax;
}

void JControl::SetConvProcTable(const KVP_ConvProcTable& table)
{
    SetTextConvProc(table.text);
    SetNormalizedToJLibConvProc(table.normalizedToJLib);
    SetJLibToNormalizedConvProc(table.jlibToNormalized);
}

void JControl::SetTextConvProc(KVP_TextConvProc proc)
{
    procs.text = proc;
}

void JControl::SetNormalizedToJLibConvProc(KVP_NormalizedToJLibConvProc proc)
{
    procs.normalizedToJLib = proc;
}

void JControl::SetJLibToNormalizedConvProc(KVP_JLibToNormalizedConvProc proc)
{
    procs.jlibToNormalized = proc;
}

void JControl::UseSetDefault(bool on)
{
    useSetDefault = on;
}

bool JControl::IsSetDefault(long modifiers)
{
    return useSetDefault && (modifiers & kKVP_ModifierMeta) != 0;
}

void JControl::UseFineMode(bool on)
{
    useFineMode = on;
}

bool JControl::IsFineMode(long modifiers)
{
    return useFineMode && (modifiers & kKVP_ModifierShift) != 0;
}

void JControl::NormalizedToDisplay(float v, char* text, long len)
{
    JLibToDisplay(NormalizedToJLib(v), text, len);
}

// Callers draw the buffer whatever happens, so a usable buffer always leaves with a terminated text: the
// empty text when neither a procedure nor the storage can show the value.
void JControl::JLibToDisplay(float j, char* text, long len)
{
    if (text == nullptr || len <= 0)
        return;
    if (procs.text != nullptr)
    {
        // A text procedure is not told the buffer size, so it writes into 256 characters here, the
        // limit the procedures in JConvProcs.cpp keep to. The result is then copied within the
        // caller's own length.
        char scratch[256] = {};
        procs.text(j, scratch);
        scratch[255] = '\0';
        KVP_CopyText(text, KVP_TextSize(len), scratch);
    }
    else if (TagInStorage())
    {
        storage->JLibToDisplay(GetTag(), j, text, len);
    }
    else
    {
        KVP_CopyText(text, KVP_TextSize(len), "");
    }
}

// The control's procedure wins over the storage, and with neither the normalized value is returned
// unchanged. JLibToNormalized follows the same order, which keeps the two directions matched.
float JControl::NormalizedToJLib(float v)
{
    if (procs.normalizedToJLib != nullptr)
        return procs.normalizedToJLib(v, GetJLibMinValue(), GetJLibMaxValue());
    if (TagInStorage())
        return storage->NormalizedToJLib(GetTag(), v);
    return v;
}

float JControl::JLibToNormalized(float j)
{
    if (procs.jlibToNormalized != nullptr)
        return procs.jlibToNormalized(j, GetJLibMinValue(), GetJLibMaxValue());
    if (TagInStorage())
        return storage->JLibToNormalized(GetTag(), j);
    return j;
}

// Here the storage comes first, even when conversion procedures are set. Without it a step is 1 in
// display units: on a linear range of 0 to 10, 0.5 and two steps go 5, 7, 0.7. The result may
// leave 0 to 1, and StepBy clamps it.
float JControl::IncrementNormalizedValue(float v, long n)
{
    if (TagInStorage())
        return storage->IncrementNormalizedValue(GetTag(), v, n);
    return JLibToNormalized(NormalizedToJLib(v) + static_cast<float>(n));
}
