#pragma once
// One part row of the large multi mixer: solo, the voice area (category, bank, program number and voice name;
// a click opens the voice library), the part EQ, the insertion switch, and, in the wide layout only, the
// chorus and reverb sends, pan, volume, receive channel, output select and arpeggio switch. Its widgets carry
// "FE" addresses that setPart re-targets to its part; its part index is the "partNumber" property that the
// part-strip context-menu filter reads. The sends show only while the output select routes the part through
// the effects (output 0 or 4). A voice dragged from this window's voice library loads into the strip's part.
//
// GUI thread only.

#include <QFrame>
#include <QPointer>
#include <QString>

#include <optional>

#include "mixer/MixerFamily.h"
#include "ui_MixerPartLBar.h"

class CSimpleNotifier;
class QLabel;

class MixerPartLBar : public QFrame, public Ui::MixerPartLBar
{
    Q_OBJECT
    Q_PROPERTY(int partNumber READ part)

public:
    // Parent (the mixer's select group), window, position in the parent.
    MixerPartLBar(QWidget* parent, MainEditorIEditorExtensions* window, int x, int y);
    ~MixerPartLBar() override;

    // Binds the voice area and creates the notifiers; memApi must not be null.
    void initialize(R7QIMemAPI* memApi);
    // The voice displays, the voice type and the insertion connection again.
    void refresh();
    // Registers the voice area's info text with the window.
    void updateVoiceLibraryInfo();

    int part() const { return m_part; }
    bool isSelected() const { return m_selected; }
    bool isStretched() const { return m_stretched; }
    bool isDrumVoice() const { return m_drumVoice; }
    bool isVocoderConnection() const { return m_vocoderConnection; }
    // The resource path of the insertion switch's image (the switch keeps only the cut states).
    QString insertionImagePath() const { return m_insertionImagePath; }
    QString categoryName() const { return m_categoryName; }
    QString bankName() const { return m_bankName; }
    QLabel* dropHighlight() const { return m_dropHighlight; }

public slots:
    void setPart(int part);
    void select(bool on);
    void select();
    void stretch(bool wide);
    void updateEditFlag();
    void updateCategory();
    void updateBank();
    void updateProgramNumber();
    void updateVoiceName();
    void updateVoiceType();
    void updateConnectType();

private slots:
    void soloChanged(bool on);
    void outputSelectChanged(int output);

signals:
    void editFlagChanged(int part, bool flag);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::optional<MixerFamily::VoiceDrop> acceptedDrop(const QMimeData* mime) const;
    // The sends show while wide and the output is 0 or 4 (the outputs through the effects).
    void showSends(int output);
    void applyVoiceType();

    MainEditorIEditorExtensions* m_window = nullptr;
    R7QIMemAPI* m_memAPI = nullptr;
    int m_part = 0;
    bool m_selected = false;
    bool m_stretched = true;
    QString m_categoryName;
    QString m_bankName;
    QLabel* m_dropHighlight = nullptr;
    QPointer<CSimpleNotifier> m_editFlagNotifier;
    QPointer<CSimpleNotifier> m_categoryNotifier;
    QPointer<CSimpleNotifier> m_bankMsbNotifier;
    QPointer<CSimpleNotifier> m_bankLsbNotifier;
    QPointer<CSimpleNotifier> m_programNumberNotifier;
    QPointer<CSimpleNotifier> m_voiceNameNotifier;
    QPointer<CSimpleNotifier> m_voiceTypeNotifier;
    QPointer<CSimpleNotifier> m_connectTypeNotifier;
    bool m_drumVoice = false;
    bool m_vocoderConnection = false;
    QString m_insertionImagePath;
};
