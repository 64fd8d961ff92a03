#pragma once
// The large mixer of multi mode, the editor's main console in the wide layout: besides what every multi
// mixer has (MixerPartBase.h), the multi-common row holds the effect switches and types of insertion, chorus,
// reverb and master effect, the master EQ and master volume, and its sixteen strips are large ones
// (MixerPartLBar.h). The narrow layout (493 pixels) shows a shorter copy of the master effect and master EQ
// and hides the strips' right-hand controls.
//
// GUI thread only, except updateNoteOn, which reaches the select buttons' own guarded note state.

#include "mixer/MixerPartBase.h"
#include "mixer/MixerPartLBar.h"
#include "ui_MixerPartL.h"

class MixerPartL : public MixerPartBase, public Ui::MixerPartL
{
    Q_OBJECT

public:
    MixerPartL(QWidget* parent, MainEditorIEditorExtensions* window);

    MixerPartLBar* strip(int part) const { return static_cast<MixerPartLBar*>(barAt(part)); }

protected:
    MixerPartBarBase* makeStrip(int part, int x, int y) override;
    // The narrow master effect and EQ, and the effect types of the memory API.
    void bindCommonRow() override;
    // The narrow master effect and EQ, and the wide effect section.
    void layoutChanged() override;

private:
    // The master effect and master EQ of the narrow layout, and the effect section of the wide one.
    void showNarrowGroup(bool shown);
    void showWideGroup(bool shown);
};
