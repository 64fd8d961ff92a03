#pragma once
// The base of every control: a pane that broadcasts, bound by its tag to one parameter of the effect's
// storage.
//
// A control holds one normalized value and draws from it. It never changes that value from input: mouse,
// wheel and key handlers compute a new value and broadcast (tag, value); the GUI editor passes it to the
// effect and offers it back to every control through SetValueByTag, which stores it and asks for a redraw.
// Conversions between normalized, JLib and display values use the control's own procedures when it has them,
// otherwise the storage (when the tag lies in it), otherwise identity for values and an empty text for
// display. The storage is read only and not owned. GUI thread only; nothing reports an error.

#include "effectframework/JBroadcaster.h"
#include "effectframework/JPane.h"
#include "effectframework/JParameterStorage.h"

// Host key codes of the keys that step a control.
inline constexpr long kKVP_KeyEnd = 4;
inline constexpr long kKVP_KeyHome = 8;
inline constexpr long kKVP_KeyPageDown = 10;
inline constexpr long kKVP_KeyPageUp = 11;
inline constexpr long kKVP_KeyLeft = 15;
inline constexpr long kKVP_KeyUp = 16;
inline constexpr long kKVP_KeyRight = 17;
inline constexpr long kKVP_KeyDown = 18;

class JControl : public JPane, public JBroadcaster
{
public:
    JControl(JGuiEditor* editor, const JRect& frame, long tag);
    ~JControl() override;

    // Steps the value by the wheel's notches; true when it broadcast.
    bool MouseWheel(JEvent* event, const JPoint& point, long steps, unsigned long time) override;
    // Steps the value by the key code's step count; true when it broadcast.
    bool KeyDown(JEvent* event, char key, long modifiers, long keyCode, unsigned long time) override;
    bool KeyRepeat(JEvent* event, char key, long modifiers, long keyCode, unsigned long time) override;
    bool KeyUp(JEvent* event, char key, long modifiers, long keyCode, unsigned long time) override;

    // Stores the storage and, when it is set, reads this control's range, default and value from it.
    virtual void SetParameterStorage(const JParameterStorageBase* storage);
    // Reads range, default and value again when index is -1 or this control's tag.
    virtual void UpdateParameterInfo(long index);
    // Stores v unclamped and asks for a redraw when it differs; no broadcast.
    virtual void SetValue(float v);
    virtual float GetValue();
    virtual void SetValueByTag(long tag, float v);
    virtual bool DoMouseDown_SetDefault(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                        unsigned long time);
    // Broadcasts the default value; answers false.
    virtual bool MouseDown_SetDefault(JEvent* event, const JPoint& point, long buttons, long modifiers,
                                      unsigned long time);
    virtual void SetJLibValue(float j);
    virtual float GetJLibValue();
    virtual void SetBoolValue(bool b);
    virtual bool GetBoolValue();
    virtual void SetItemizedValue(long n);
    virtual long GetItemizedValue();
    virtual void SetDefaultValue(float v);
    virtual float GetDefaultValue();
    virtual void SetResolution(float r);
    // The resolution, 0.01 while it is 0.0.
    virtual float GetResolution();
    virtual void SetJLibMinValue(float v);
    virtual float GetJLibMinValue();
    virtual void SetJLibMaxValue(float v);
    virtual float GetJLibMaxValue();
    virtual void SetConvProcTable(const KVP_ConvProcTable& table);
    virtual void SetTextConvProc(KVP_TextConvProc proc);
    virtual void SetNormalizedToJLibConvProc(KVP_NormalizedToJLibConvProc proc);
    virtual void SetJLibToNormalizedConvProc(KVP_JLibToNormalizedConvProc proc);
    virtual void UseSetDefault(bool on);
    virtual bool IsSetDefault(long modifiers);
    virtual void UseFineMode(bool on);
    virtual bool IsFineMode(long modifiers);
    virtual void NormalizedToDisplay(float v, char* text, long len);
    virtual void JLibToDisplay(float j, char* text, long len);
    virtual float NormalizedToJLib(float v);
    virtual float JLibToNormalized(float j);
    // Steps by the parameter's kind and resolution when the tag lies in the storage, otherwise by n whole
    // JLib units (not clamped here).
    virtual float IncrementNormalizedValue(float v, long n);

protected:
    // Whether a storage is set and the tag is one of its parameters.
    bool TagInStorage();
    // The step count of a key code; 0 for a code that steps nothing.
    static long KeySteps(long keyCode);
    // Broadcasts the value n steps away from the current one, held to 0.0 .. 1.0, when it differs.
    bool StepBy(long n);

    const JParameterStorageBase* storage = nullptr;
    float value = 0.0f;
    float defaultValue = 0.0f;
    float resolution = 0.0f;
    float jlibMin = 0.0f;
    float jlibMax = 1.0f;
    KVP_ConvProcTable procs;
    bool useSetDefault = true;
    bool useFineMode = true;
};
