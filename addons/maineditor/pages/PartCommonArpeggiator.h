#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

#include "maineditor/Editor.h"
#include "ui_PartCommonArpeggiator.h"

class CSimpleNotifier;
class CEditCopyableEventFilter;
class MainEditorIEditorExtensions;
class QLabel;
class QTimerEvent;

// The arpeggiator page of one part: the part's arpeggio settings (switch, hold, change timing, key and
// velocity modes, limits, octave shift and range, quantize, unit multiply, velocity and gate time rates,
// swing, accent, random SFX, loop, trigger mode, MIDI output), the common arpeggio settings (switch,
// synchro quantize value, tempo) and, in multi mode, the arpeggio-type-to-voice switch and the voice name.
//
// Five switch tabs select one of the part's arpeggio switches through "00kArpeggioCommonParam8/kIndex"; the
// page re-targets the selected switch's velocity and gate time offsets and its arpeggio type to it, shows the
// type's bank, category, sub-category, number and name, and registers that as the info text of the type
// row, whose click opens the arpeggio library for the switch. The tempo knob gives way to "Ext." while the
// instrument follows an outside clock. A click on a tab makes the page answer the Edit menu's Copy and
// Paste for that one switch, through a 12-byte clipboard record of its own (type, velocity rate offset, gate
// time rate offset, int32 little-endian each); a paste is one undo step. GUI thread only.
class PartCommonArpeggiator : public CPartEditor, public Ui::PartCommonArpeggiator
{
    Q_OBJECT

public:
    // The clipboard format of one arpeggio switch, and the size of its record.
    static const char* const SfMimeSignature;
    static constexpr int SfRecordSize = 12;
    // The background of each mode, and the strip of the five tab pictures.
    static const char* const MultiBackground;
    static const char* const VoiceBackground;
    static const char* const TabStrip;
    // How long the outline of the copied or pasted tab stays, in milliseconds.
    static constexpr int FlashTime = 500;

    explicit PartCommonArpeggiator(MainEditorIEditorExtensions* mainWindow);
    ~PartCommonArpeggiator() override;

    void initialize(R7QIMemAPI* api) override;
    // Binds the page to the part and shows the type of the part's selected switch.
    void setPart(int part) override;
    void refresh() override;
    bool canCopy() override;
    // True when the clipboard holds a whole switch record.
    bool canPaste() override;
    void doCopy() override;
    void doPaste() override;
    QList<QString> excludeCopyParameterList() const override;
    QList<QString> excludeDiffModeCopyParameterList() const override;

    // The switch record of three values, and the values of a record (false when it is too short).
    static QByteArray encodeSwitch(int type, int velocityRateOffset, int gateTimeRateOffset);
    static bool decodeSwitch(const QByteArray& record, int& type, int& velocityRateOffset,
                             int& gateTimeRateOffset);

    int selectedSwitch() const { return selectedSf; }
    bool isExternalTempo() const { return externalTempo; }
    CSimpleNotifier* typeNotifier() const { return arpSfTypeNotifier; }
    QLabel* flashLabel() const { return flashFrame.data(); }
    bool isFlashing() const { return flashTimer != 0; }
    CEditCopyableEventFilter* copyableFilter() const { return copyFilter; }
    // The text the type row gave the info area last.
    const QString& infoText() const { return typeInfo; }

public slots:
    void widgetShowHide() override;
    void updateMode() override;
    void updateVoiceType() override;
    // External tempo: online, and MIDI sync external, or auto with the outside clock running.
    void updateTempo();
    // The switch chosen by the index parameter (0 to 4; other values are ignored).
    void selectArpSf(int index);
    void showArpLibrary();
    void arpSfPressed();
    // Shows the arpeggio type of the selected switch in the type row and the info text.
    void arpSfTypeChanged(int type);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void flashArpTab();
    // The value clamped into the range of the proxy's parameter (unchanged without a memory API).
    int clampToRange(const TMemProxy& proxy, int value) const;

    MainEditorIEditorExtensions* mainWindow;
    int selectedSf = 0;
    QPixmap tabStrip;
    CSimpleNotifier* arpSfTypeNotifier = nullptr;
    CSimpleNotifier* onlineNotifier = nullptr;
    CSimpleNotifier* tempoSourceNotifier = nullptr;
    CSimpleNotifier* midiSyncNotifier = nullptr;
    bool externalTempo = false;
    QPointer<QLabel> flashFrame;
    int flashTimer = 0;
    CEditCopyableEventFilter* copyFilter = nullptr;
    QString typeInfo;
};
