#pragma once
// The select button of every mixer row: an auto-exclusive radio button that shows the row's label ("G", "1"
// to "16", "V", "AD"), a small edit mark while the row's data differs from what was stored, and a MIDI lamp
// while notes sound on the row's channel. In compare mode it draws its own two-state select image so that it
// shows above the translucent compare mask. Given a buddy (its strip or frame) it adds a click zone over the
// buddy's bottom 22 pixels, so a click on the empty parts of the strip selects it.
//
// Threads: everything runs on the GUI thread except setNoteOn and noteStatusClear, which a MIDI receive
// thread may call. noteMutex guards noteCount and noteState; the note-off timer belongs to the GUI thread and
// is started and stopped only there (posted there from other threads).

#include <QPixmap>
#include <QRecursiveMutex>
#include <QString>
#include <QTimer>

#include "widgets/RadioButton.h"

class COnOffButton;

class CMixerPartSelect : public CRadioButton
{
    Q_OBJECT

public:
    enum EditFlagType
    {
        editFlagCommon = 0, // the whole data's edit flag
        editFlagVoice = 1   // the voice's edit flag
    };

    // Parent, buddy (may be null), label, path of the two-state select image, position in the parent.
    CMixerPartSelect(QWidget* parent, QWidget* buddy, const QString& label, const QString& imagePath, int x,
                     int y);
    ~CMixerPartSelect() override;

    // Type 0 the common mark, 1 the voice mark, any other value no mark.
    void setEditFlagType(int type);
    void noteStatusClear();
    void noteOffTimerStart();
    void noteOffTimerStop();

    QString label() const { return m_label; }
    bool editFlag() const { return m_editFlag; }
    bool hasEditFlagImage() const { return !m_editFlagImage.isNull(); }
    bool inCompareMode() const { return m_inCompareMode; }
    bool noteState() const;
    int noteCount() const;
    bool noteOffTimerActive() const { return m_noteOffTimer.isActive(); }
    int noteOffTimerInterval() const { return m_noteOffTimer.interval(); }
    // The click zone on the buddy, or null without a buddy.
    COnOffButton* clickZone() const { return m_clickZone; }

public slots:
    void setEditFlag(bool on);
    void setEditFlag();
    // One note-on (true) or note-off (false) of the row; any thread.
    void setNoteOn(bool on);
    void compareMode(bool on);
    void slotNoteStateUpdate();
    void slotSetNoteOn();

signals:
    void updateNoteState();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QPixmap m_selectImage;
    QPixmap m_editFlagImage;
    QPixmap m_noteImage;
    bool m_editFlag = false;
    bool m_inCompareMode = false;
    COnOffButton* m_clickZone = nullptr;
    QTimer m_noteOffTimer;               // GUI thread only
    mutable QRecursiveMutex m_noteMutex; // guards m_noteCount and m_noteState
    int m_noteCount = 0;                 // guarded by m_noteMutex
    bool m_noteState = false;            // guarded by m_noteMutex
};

// Bridges for the GUI-thread calls posted from other threads: the button behind the object (nothing for null
// or another class) starts or stops its note-off timer.
void noteOffTimerStart_bridge(QObject* target);
void noteOffTimerStop_bridge(QObject* target);
