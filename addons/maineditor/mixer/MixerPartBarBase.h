#pragma once
// What the part strips of the two multi mixers (MixerPartSBar, MixerPartLBar) share: the part they stand for
// (the "partNumber" property that the part-strip context-menu filter reads; setPart re-targets the strip's
// "FE" addresses to it), the selection highlight of each layout, the solo switch, the voice display with its
// info text (category and voice name shown, bank and program number named), and the voice drop: a voice
// dragged from this window's voice library loads into the strip's part. Each size brings its form and shows
// what else it has (the large strip's bank, program number, sends and wide-only controls).
//
// GUI thread only.

#include <QFrame>
#include <QPointer>
#include <QString>

#include <optional>

#include "mixer/MixerFamily.h"

class CLabelDisplay;
class COnOffButton;
class CSimpleNotifier;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;

class MixerPartBarBase : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(int partNumber READ part)

public:
    ~MixerPartBarBase() override;

    // Binds the voice area and creates the notifiers.
    virtual void initialize(R7QIMemAPI* memApi) = 0;
    // The voice displays again.
    virtual void refresh();
    // Registers the voice area's info text with the window.
    void updateVoiceLibraryInfo();

    int part() const { return m_part; }
    bool isSelected() const { return m_selected; }
    bool isStretched() const { return m_stretched; }
    QString categoryName() const { return m_categoryName; }
    QString bankName() const { return m_bankName; }
    QString programNumberText() const { return m_programNumberText; }
    QLabel* dropHighlight() const { return m_dropHighlight; }

    // The strip's voice library marker and solo switch (the mixer drives them).
    CExpress* voiceLibraryMarker() const { return m_form.openVoiceLibrary; }
    COnOffButton* soloButton() const { return m_form.buttonSolo; }
    CLabelDisplay* voiceLibraryLabel() const { return m_form.labelVoiceLibrary; }
    const MixerFamily::LayoutPair& highlight() const { return m_form.highlight; }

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
    void soloChanged(bool on);

signals:
    void editFlagChanged(int part, bool flag);

protected:
    // The widgets of a size's form that the shared behaviour drives, and how eagerly it redraws.
    struct StripForm
    {
        MixerFamily::LayoutPair highlight;
        CLabelDisplay* labelVoiceLibrary = nullptr;
        CExpress* openVoiceLibrary = nullptr;
        CExpress* labelCategory = nullptr;
        CExpress* labelVoiceName = nullptr;
        COnOffButton* buttonSolo = nullptr;
        // The voice area repaints at once after an info text change (otherwise it updates).
        bool repaintVoiceArea = false;
        // The drop highlight repaints at once when a drag enters.
        bool repaintDropHighlight = false;
    };

    // The strip parts of a size's form: the widgets both forms name alike, and the size's highlights.
    template <typename Form> static StripForm stripOf(Form& form, MixerFamily::LayoutPair highlight)
    {
        StripForm strip;
        strip.highlight = highlight;
        strip.labelVoiceLibrary = form.labelVoiceLibrary;
        strip.openVoiceLibrary = form.openVoiceLibrary;
        strip.labelCategory = form.labelCategory;
        strip.labelVoiceName = form.labelVoiceName;
        strip.buttonSolo = form.buttonSolo;
        return strip;
    }

    // Starts wide (true) or narrow.
    MixerPartBarBase(QWidget* parent, MainEditorIEditorExtensions* window, bool wide);
    // After the size's setupUi: hides both highlights, moves the strip to (x, y) of its parent, lays the drop
    // highlight over it and takes drops, and passes solo clicks on to the window.
    void bindStrip(const StripForm& form, int x, int y);
    // Creates the notifiers of the voice display (edit flag, category, bank, program number, voice name) for
    // the strip's part and fills the display.
    void bindVoiceDisplay(R7QIMemAPI* memApi);

    // What else a part change and a layout change show (after the shared part).
    virtual void partChanged() {}
    virtual void layoutChanged() {}
    // The bank and program number as the size's form shows them (the info text has its own copy).
    virtual void showBank() {}
    virtual void showProgramNumber(const QString& text) { static_cast<void>(text); }

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    MainEditorIEditorExtensions* m_window = nullptr;
    R7QIMemAPI* m_memAPI = nullptr;
    int m_part = 0;
    bool m_selected = false;
    bool m_stretched = true;
    QPointer<CSimpleNotifier> m_bankMsbNotifier;
    QPointer<CSimpleNotifier> m_bankLsbNotifier;

private:
    std::optional<MixerFamily::VoiceDrop> acceptedDrop(const QMimeData* mime) const;

    StripForm m_form;
    QString m_categoryName;
    QString m_bankName;
    QString m_programNumberText;
    QLabel* m_dropHighlight = nullptr;
    QPointer<CSimpleNotifier> m_editFlagNotifier;
    QPointer<CSimpleNotifier> m_categoryNotifier;
    QPointer<CSimpleNotifier> m_programNumberNotifier;
    QPointer<CSimpleNotifier> m_voiceNameNotifier;
};
