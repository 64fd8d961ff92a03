#pragma once
// The small mixer of multi mode: what every multi mixer has (MixerPartBase.h), with the master level on the
// multi-common row and sixteen small part strips (voice category and name, pan, level, solo).
//
// GUI thread only, except updateNoteOn, which reaches the select buttons' own guarded note state.

#include "mixer/MixerPartBarBase.h"
#include "mixer/MixerPartBase.h"
#include "ui_MixerPartS.h"
#include "ui_MixerPartSBar.h"

// One small part row: the shared strip (MixerPartBarBase.h) with pan and level.
class MixerPartSBar : public MixerPartBarBase, public Ui::MixerPartSBar
{
    Q_OBJECT

public:
    // Parent, window, position in the parent.
    MixerPartSBar(QWidget* parent, MainEditorIEditorExtensions* window, int x, int y);
    ~MixerPartSBar() override;

    // Creates the notifiers of the voice display; nothing for a null memory API.
    void initialize(R7QIMemAPI* memApi) override;
};

class MixerPartS : public MixerPartBase, public Ui::MixerPartS
{
    Q_OBJECT

public:
    MixerPartS(QWidget* parent, MainEditorIEditorExtensions* window);

    MixerPartSBar* strip(int part) const { return static_cast<MixerPartSBar*>(barAt(part)); }

protected:
    MixerPartBarBase* makeStrip(int part, int x, int y) override;
};
