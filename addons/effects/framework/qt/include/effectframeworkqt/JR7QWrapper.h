#pragma once
// The surroundings of one modelled-effect editor: JR7QWrapper is both the effect wrapper of its effect and
// the editor wrapper of its GUI editor, a member of the host widget (PvxEditor).
//
// It owns the effect and the GUI editor (the effect owns the storage). Every value the user sets on the panel
// arrives at KVP_SetEffectParameter: a parameter of the bound effect block goes to the instrument through the
// host widget and reaches the effect only when the memory API reports it back; an editor-only parameter goes
// to the effect at once, and so does a device parameter while the widget is not yet bound to a memory API and
// a notifier for its slot (the panel then acts alone). It makes the Qt image back ends from the storage's
// bitmap table, and back ends of text fields and matrix menus that never open. Destruction closes and deletes
// the GUI editor first, then disposes of and deletes the effect. GUI thread only; no lock.

#include "effectframework/JEffect.h"
#include "effectframework/JGuiEditor.h"
#include "effectframework/JMatrixMenu.h"
#include "effectframework/JTextEdit.h"

class JR7QParameterStorage;
class PvxEditor;

class JR7QWrapper : public JEffectWrapper, public JEditorWrapper
{
public:
    explicit JR7QWrapper(PvxEditor* host);
    ~JR7QWrapper() override;
    JR7QWrapper(const JR7QWrapper&) = delete;
    JR7QWrapper& operator=(const JR7QWrapper&) = delete;

    // The effect's side: editor properties go to the GUI editor (false without one).
    bool KVP_SetEditorProperty(long id, const void* data) override;
    bool KVP_GetEditorProperty(long id, void* data) override;
    void KVP_ParameterInfoChanged(long index) override;
    // Fourteen zero words, the last one 2.
    void KVP_GetTimeInfo(KVP_TimeInfo& info) override;
    virtual void PostConstructor();
    virtual void PreDestructor();
    // A different effect replaces the current one, which is disposed of and deleted.
    virtual void SetEffect(JEffect* effect);
    // Not owned: the effect owns its storage.
    virtual void SetParameterStorage(JR7QParameterStorage* storage);
    // A different GUI editor replaces the current one, which is closed and deleted.
    virtual void SetGuiEditor(JGuiEditor* editor);

    // The GUI editor's side: effect properties go to the effect (false without one).
    bool KVP_SetEffectProperty(long id, const void* data) override;
    bool KVP_GetEffectProperty(long id, void* out) override;
    void KVP_SetEffectParameter(long index, float value) override;
    void KVP_SetSize(long width, long height) override;
    void KVP_DoIdleStuff() override;
    // The image the storage's bitmap table names for the id; null when it names none.
    JBitmapImp* KVP_CreateBitmapImp(long id) override;
    JMatrixMenuImp* KVP_CreateMatrixMenuImp() override;
    JTextEditImp* KVP_CreateTextEditImp() override;

    PvxEditor* GetHost() const { return host; }
    JEffect* GetEffect() const { return effect; }
    JR7QParameterStorage* GetParameterStorage() const { return parameterStorage; }
    JGuiEditor* GetGuiEditor() const { return guiEditor; }

private:
    PvxEditor* host;
    JEffect* effect = nullptr;
    JR7QParameterStorage* parameterStorage = nullptr;
    JGuiEditor* guiEditor = nullptr;
};

// The text field back end of the effect panels: it never opens, so a value text never starts typing.
class JR7QTextEditImp : public JTextEditImp
{
public:
    JR7QTextEditImp();
    ~JR7QTextEditImp() override;
    void SetText(const char* text) override;
    // Writes nothing.
    void GetText(char* text, long len) override;
    bool TakeFocus(JEvent* event, const JPoint& point, long buttons, long modifiers,
                   unsigned long time) override;
    bool LooseFocus(bool commit) override;
};

// The matrix menu back end of the effect panels: its pop-up never opens.
class JR7QMatrixMenuImp : public JMatrixMenuImp
{
public:
    JR7QMatrixMenuImp();
    ~JR7QMatrixMenuImp() override;
    bool TakeFocus(JEvent* event, const JPoint& point, long buttons, long modifiers,
                   unsigned long time) override;
    bool LooseFocus(bool accepted) override;
};
