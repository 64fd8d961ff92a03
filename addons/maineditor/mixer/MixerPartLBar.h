#pragma once
// One part row of the large multi mixer: besides what every part strip has (MixerPartBarBase.h: solo, the
// voice area, the selection and the voice drop), the bank and program number of the voice area, the part EQ,
// the insertion switch, and, in the wide layout only, the chorus and reverb sends, pan, volume, receive
// channel, output select and arpeggio switch. The sends show only while the output select routes the part
// through the effects (output 0 or 4).
//
// GUI thread only.

#include <QString>

#include "mixer/MixerPartBarBase.h"
#include "ui_MixerPartLBar.h"

class MixerPartLBar : public MixerPartBarBase, public Ui::MixerPartLBar
{
    Q_OBJECT

public:
    // Parent (the mixer's select group), window, position in the parent.
    MixerPartLBar(QWidget* parent, MainEditorIEditorExtensions* window, int x, int y);
    ~MixerPartLBar() override;

    // Binds the voice area and creates the notifiers; memApi must not be null.
    void initialize(R7QIMemAPI* memApi) override;
    // The voice displays, the voice type and the insertion connection again.
    void refresh() override;

    bool isDrumVoice() const { return m_drumVoice; }
    bool isVocoderConnection() const { return m_vocoderConnection; }
    // The resource path of the insertion switch's image (the switch keeps only the cut states).
    QString insertionImagePath() const { return m_insertionImagePath; }

public slots:
    void updateVoiceType();
    void updateConnectType();

private slots:
    void outputSelectChanged(int output);

protected:
    void partChanged() override;
    void layoutChanged() override;
    void showBank() override;
    void showProgramNumber(const QString& text) override;

private:
    // The sends show while wide and the output is 0 or 4 (the outputs through the effects).
    void showSends(int output);
    void applyVoiceType();

    QPointer<CSimpleNotifier> m_voiceTypeNotifier;
    QPointer<CSimpleNotifier> m_connectTypeNotifier;
    bool m_drumVoice = false;
    bool m_vocoderConnection = false;
    QString m_insertionImagePath;
};
