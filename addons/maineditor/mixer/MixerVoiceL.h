#pragma once
// MixerVoiceL: the large mixer of voice mode (805 x 522 wide, 493 wide narrow; it starts wide). Besides the
// rows every voice mixer has (MixerVoiceBase.h), its multi-common row holds the multi's system effects
// (insertion, chorus and reverb switches, chorus and reverb type, master effect and master EQ with its five
// gains) and the master level, and its voice-part row shows the bank and program number, the part's three EQ
// gains, chorus and reverb sends, pan, level and arpeggio switch. The narrow layout keeps the voice display
// and the part EQ, and on the common row only a copy of the master effect and master EQ controls (the "M"
// widgets); the wide one shows everything else with the "L" copies.

#include "mixer/MixerVoiceBase.h"
#include "ui_MixerVoiceL.h"

class MixerVoiceL : public MixerVoiceBase, public Ui::MixerVoiceL
{
    Q_OBJECT

public:
    MixerVoiceL(QWidget* parent, MainEditorIEditorExtensions* editor);

protected:
    // The narrow master effect and EQ copies shown (true) or hidden, and every control of the wide layout
    // the other way round.
    void showLayoutGroups(bool narrow) override;
    // The chorus and master effect types (the reverb types keep their plain list).
    void bindEffectTypes() override;
    void showBank() override;
    void showProgramNumber(const QString& text) override;
};
