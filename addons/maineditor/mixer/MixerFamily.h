#pragma once
// The mixer family: the six mixers of the main window (multi, voice and audio-input mixers, each small and
// large) share one set of operations, which the window calls through IMixerFamily without knowing which mixer
// is shown, and a few rules, which the helpers below hold once:
//   - the compare masks (rectangles and colours) and the exemption of the select buttons under the mixing
//   mask;
//   - the voice display of a part (category, bank, program number, voice name) and its info text;
//   - the voice drag record that a part strip accepts (only from its own editor window);
//   - the family font of the forms.
//
// The window constructs each mixer with itself as parent and as window, calls initialize once with the memory
// API, then drives it on the GUI thread. The one call that may come from another thread is the note lamp,
// which the select buttons guard themselves (MixerPartSelect.h).

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class CExpress;
class CSimpleNotifier;
class MainEditorIEditorExtensions;
class QLabel;
class QMimeData;
class QWidget;
class R7QIMemAPI;

// The operations the main window calls on any of its mixers. A mixer that lacks one keeps the default, which
// does nothing; the real mixers make theirs Qt slots of the same signatures.
class IMixerFamily
{
public:
    virtual ~IMixerFamily() = default;

    // The mixer as a widget (for geometry, showing and hiding).
    virtual QWidget* mixerWidget() = 0;

    // Binds the mixer to the memory API: widgets, strips and notifiers. Called once, after construction.
    virtual void initialize(R7QIMemAPI* memApi) = 0;
    // Reads the voice data of all strips (or of the voice part) again.
    virtual void refresh() {}
    // Turns the common select button on, then shows the selection.
    virtual void setMultiCommon() {}
    // Turns the select button of part 0-15 on (audio-input mixers: 0 only); other values are ignored.
    virtual void setPart(int part) { static_cast<void>(part); }
    // Turns the voice-part select button on (voice mixers).
    virtual void setVoicePart() {}
    // The mixing-compare mask on or off.
    virtual void multiCompareMode(bool on) = 0;
    // The voice-compare mask on or off (multi and voice mixers).
    virtual void voiceCompareMode(bool on) { static_cast<void>(on); }
    // The voice-library-open marker of one strip (multi mixers) or of the voice part (voice mixers).
    virtual void voiceLibraryOpen(int part, bool open)
    {
        static_cast<void>(part);
        static_cast<void>(open);
    }
    virtual void voiceLibraryOpen(bool open) { static_cast<void>(open); }
    // The multi-library-open marker (multi mixers).
    virtual void multiLibraryOpen(bool open) { static_cast<void>(open); }
    // Narrow (false) or wide (true) layout; the current value changes nothing.
    virtual void stretch(bool wide) = 0;
    virtual bool isStretched() const = 0;
    // The note lamp of one part (multi mixers) or of the voice part (voice mixers); any thread.
    virtual void updateNoteOn(int part, bool on)
    {
        static_cast<void>(part);
        static_cast<void>(on);
    }
    virtual void updateNoteOn(bool on) { static_cast<void>(on); }
    // Forgets the sounding notes of one part (multi mixers) or of the voice part (voice mixers).
    virtual void noteStatusClear(int part) { static_cast<void>(part); }
    virtual void noteStatusClear() {}
    // Keyboard focus to the select button that is on.
    virtual void setFocusSelect() = 0;
    // Background images of multi (false) or voice (true) mode (audio-input mixers).
    virtual void voiceMode(bool on) { static_cast<void>(on); }
};

// The mixer behind a widget of the window, or null.
IMixerFamily* mixerFamilyOf(QWidget* widget);

namespace MixerFamily
{

// Every mixer frame, and every strip.
inline constexpr int kMixerWidth = 805;
inline constexpr int kMixerHeight = 522;
inline constexpr int kStripWidth = 801;
inline constexpr int kStripHeight = 27;
// The narrow backgrounds start at the left edge.
inline constexpr int kSmallNarrowWidth = 290;
inline constexpr int kLargeNarrowWidth = 493;
// The number of parts of a multi.
inline constexpr int kParts = 16;

// The compare masks: the mixing compare leaves the bottom row free in the multi and audio-input mixers.
inline QRect mixingMaskRect()
{
    return QRect(0, 0, 805, 507);
}
inline QRect voiceMaskRect()
{
    return QRect(0, 0, 805, 522);
}
inline QColor mixingCompareColor()
{
    return QColor(255, 255, 255, 128);
}
inline QColor voiceCompareColor()
{
    return QColor(125, 170, 255, 128);
}
// The frame drawn around a strip's voice name while a voice is dragged over it.
inline QColor dropFrameColor()
{
    return QColor(255, 255, 255);
}
// The key name of the shortcut texts, as the main window writes it.
inline QString commandKeyName()
{
    return QStringLiteral("Ctrl");
}

// The select images (two states of 26 x 20 or 48 x 20 stacked).
inline QString selectImageSmall()
{
    return QStringLiteral(":/img/mixer/frul_nsw_mixr_select_s.png");
}
inline QString selectImageLarge()
{
    return QStringLiteral(":/img/mixer/frul_nsw_mixr_select_l.png");
}

// The wide and the narrow copy of a background or highlight: the layout shows at most one of them.
struct LayoutPair
{
    CExpress* wide = nullptr;
    CExpress* narrow = nullptr;

    // The copy of the layout (wide while stretched) and the other one.
    CExpress* current(bool stretched) const { return stretched ? wide : narrow; }
    CExpress* other(bool stretched) const { return stretched ? narrow : wide; }
    bool anyShown() const;
    void hideBoth() const;
    // Hides the other copy, then shows the layout's.
    void showFor(bool stretched) const;
};

// The font of every form's top widget ("Ferrule font 8", 6 pt in the forms, normal weight) and of the dials
// ("Ferrule font 7 Bold", 5 pt), as the device fonts are drawn (NS_Utilities::deviceFont: 8 and 7 pixels).
QFont familyFont();
QFont dialFont();

// Lays the compare mask over the rectangle: raised, with a pixmap of its size filled with the colour. The
// caller shows it.
void prepareCompareMask(QLabel* mask, const QRect& rect, const QColor& color);

// The two values a voice drop passes on (the drag format is VoiceRecord::mimeType()).
struct VoiceDrop
{
    int first = 0;  // the voice's bank
    int second = 0; // its number in the bank
};
// The voice record of a drag that a strip of this window may take (library/VoiceRecord.h): one that the
// record's reader accepts, from this editor window (windowId: VoiceRecord::windowToken of the window), not a
// whole bank, of exactly one voice. Empty for anything else.
std::optional<VoiceDrop> acceptedVoiceDrop(const QMimeData* mime, quint64 windowId);
// The drop highlight of a strip: transparent, of the strip's size, with a one-pixel white frame around the
// voice-name area (right and bottom edges one pixel inside).
QPixmap dropHighlightPixmap(const QSize& stripSize, const QRect& nameArea);

// The voice display of a part (or of the voice part), read through its notifiers: the category's short name
// ("--" when empty, or without memory API or notifier) and long name, the bank name (empty unless the two
// bank values name a bank), and display strings of values (false, text untouched, when the request fails).
QString categoryShortText(R7QIMemAPI* memApi, CSimpleNotifier* category);
QString categoryLongText(R7QIMemAPI* memApi, CSimpleNotifier* category);
QString bankNameText(R7QIMemAPI* memApi, CSimpleNotifier* msb, CSimpleNotifier* lsb);
// The bank's short name when the two bank values name a bank and its short name can be read (true);
// false, text untouched, otherwise.
bool bankShortName(R7QIMemAPI* memApi, CSimpleNotifier* msb, CSimpleNotifier* lsb, QString* text);
// The display string of the notifier's value for the channel; empty (and false) when the request fails.
bool displayString(R7QIMemAPI* memApi, CSimpleNotifier* notifier, int channel, QString* text);

// The voice-library info text: the header line ("Part3\n", "Voice\n"), the category, bank and program number,
// the voice name and the shortcut.
QString voiceLibraryInfoText(const QString& header, const QString& category, const QString& bank,
                             const QString& programNumber, const QString& voiceName);
// "Part%d\nSolo Switch\n  on" or "... off" for part 0-15.
QString soloInfoText(int part, bool on);
// "Multi Name\n  " and the name shown.
QString multiNameInfoText(const QString& name);

} // namespace MixerFamily
