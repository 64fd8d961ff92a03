#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "widgets/widgets_export.h"

class CExpress;

// The captions of a form: the words a person reads beside each control (its name above or beside it), the
// title of a dialog beside its close square and the headings of a mixer's columns. The skin images carry the
// art; these words are laid over a form at run time by one layer, from one table (":/captions/captions.json",
// widgets/skins/captions.json) keyed by the form's object name, so that the forms keep their geometry and
// captions fit around it.
//
// A form's table names captions by widget (text, side: above, left, right, below, on the widget or inside it
// at its right end; a column heading above a row, over further widgets it names too; a title
// in the accent colour) and may ask for automatic captions: every visible bound control (a widget with a
// named address) then gets the name the namer gives it, shortened until it fits a free place next to it.
// Controls bound to the same address (a knob and its value field) share one caption. Graphs bound to many
// addresses draw their own names and get none.
//
// The layer is a child covering the form, transparent for the mouse, raised over the form's widgets once; a
// caption never covers a control, so nothing it draws hides one. It follows the shown and hidden state of
// the widgets it names. GUI thread only.
namespace NS_Widgets
{

enum class CaptionSide
{
    Above,
    Left,
    Right,
    Below,
    On,
    // On the control, at its right end before its arrows (a selector whose value stands at its left).
    Inside
};

struct CaptionSpec
{
    // The object the caption names: a widget or a windowless element, by object name, or by a path of
    // names ("MixerPartLBar1/sliderLevel": the first strip's fader, not the common row's).
    QString widget;
    QString text;
    CaptionSide side = CaptionSide::Above;
    bool title = false;
    // A column heading: the caption stands above this object (a mixer's first strip) instead of above its
    // own target, so that the headings of a row share one line outside the strips.
    QString row;
    // Further objects the caption names with its target (a fader and its value field, a switch and its
    // type selector): the caption stands over them all.
    QStringList with;
};

struct CaptionTable
{
    QList<CaptionSpec> captions;
    bool automatic = false;
    // Widgets the automatic captions leave out, with the reason in the table.
    QStringList skip;
};

// The table of a form; empty for a form the table does not name. Reads the compiled table once.
WIDGETS_EXPORT CaptionTable captionTable(const QString& form);
// Reads a table from its JSON text (for the tests); false with a message naming the first bad entry.
WIDGETS_EXPORT bool parseCaptionTables(const QByteArray& json, QHash<QString, CaptionTable>& tables,
                                       QString& error);

// The caption font (the product's small font at 8 pixels) and the title font.
WIDGETS_EXPORT QFont captionFont();
WIDGETS_EXPORT QFont captionTitleFont();
WIDGETS_EXPORT QColor captionColor();

// A name shortened step by step: the full name, then its words abbreviated ("Velocity" "Vel", "Frequency"
// "Freq"...), then without its first word while more than one word is left.
WIDGETS_EXPORT QStringList shortenedNames(const QString& name);
// The words of a named address's key: "FCkVoiceElementParam8/kFilterCutoffFrequency" gives "Filter Cutoff
// Frequency"; the first address of a list.
WIDGETS_EXPORT QString nameOfAddress(const QString& namedAddress);
// Whether a widget is a control a caption must not cover: not a frame or panel holding others, not a label
// without text (a mask or a picture).
WIDGETS_EXPORT bool isCaptionedControl(const QWidget* widget);
// The property (a bool) of an overlay that only dims what lies under it (the guard a running dialog lays over
// its choices, which takes their clicks): the controls and words under it stay in sight, so it covers
// nothing.
inline constexpr const char* kDimmingOverlayProperty = "dimmingOverlay";
// Whether a widget lies wholly under a later widget that covers it (an overlay panel over a block of
// switches), up to the root: a person does not see it. Masks (labels without text), click zones (buttons that
// draw nothing), widgets transparent for the mouse and overlays that only dim cover nothing.
WIDGETS_EXPORT bool isCovered(const QWidget* widget, const QWidget* root);
// Where a word standing on a control is drawn, in the control's own coordinates: a skinned button's picture
// when it lies under the button's middle, else the whole widget (a check box's word beside its square).
WIDGETS_EXPORT QRect captionFace(const QWidget* control);
// The font of a caption standing on a control: the caption font, made smaller (down to 6 pixels) until the
// word's glyphs, centred on the face, lie inside it.
WIDGETS_EXPORT QFont onCaptionFont(const QFont& font, const QString& text, const QRect& face);
// Where the glyphs of a single line drawn into the box with the alignment lie (their ink, as Qt places the
// line: its advance, and its ascent and descent centred in the box).
WIDGETS_EXPORT QRect glyphsInBox(const QString& text, const QRect& box, const QFont& font,
                                 Qt::Alignment alignment);
// Whether a caption's glyphs read as naming their own control: every pixel of them lies nearer to one of the
// own rectangles (the control named, its value field) than to every other rectangle (the other controls),
// the distance of a pixel to a rectangle being that to its nearest pixel. A caption whose far end comes
// nearer to a neighbour than to its own control reads as that neighbour's.
WIDGETS_EXPORT bool nearestToOwn(const QRect& glyphs, const QList<QRect>& own, const QList<QRect>& others);
// A caption's words in two lines of about equal width (empty for a single word): where a long name takes
// two lines rather than a neighbour's place.
WIDGETS_EXPORT QStringList twoLines(const QString& text, const QFont& font);
// The object a caption's widget entry names under the form (a name or a path of names); null when none.
WIDGETS_EXPORT QObject* findCaptionTarget(const QWidget* form, const QString& path);

class WIDGETS_EXPORT CCaptionLayer : public QWidget
{
    Q_OBJECT

public:
    using Namer = std::function<QString(QWidget*)>;

    struct Placed
    {
        QString text;
        QRect box; // in the form's coordinates
        QFont font;
        QColor color;
        // The widget named, or the host of the windowless element named.
        QPointer<QWidget> target;
        QPointer<CExpress> element;
        // The controls the caption names (a knob and its value field), in the form's coordinates united.
        QRect cell;
        bool title = false;
        bool on = false;
        // Named by a text the form draws itself next to the controls (an effect's parameter titles) or by
        // the heading of its column (a mixer's later strips): the layer draws nothing for it.
        bool own = false;
        // A column heading: it stands above its row, over the controls of every strip below.
        bool heading = false;
    };
    // Whether the caption's target is shown under the ancestor (the form, or a window holding it). A title
    // names its window, not the close square it stands by: it shows while the square's parent shows, also
    // while the square itself is hidden (a dialog that runs).
    static bool isShown(const Placed& placed, const QWidget* ancestor);

    // Installs the layer of the form's table on the form (the one layer of the form: a second call gives the
    // first layer, its table read again) and lays it out; none (null) for a form the table does not name. The
    // namer gives the automatic captions their names; without one they take the words of the named address.
    static CCaptionLayer* install(QWidget* form, Namer namer = Namer());
    // The same with a table of the caller's (a test's, read with parseCaptionTables).
    static CCaptionLayer* install(QWidget* form, const CaptionTable& table, Namer namer = Namer());
    static CCaptionLayer* of(const QWidget* form);

    // Places every caption again for the widgets shown now.
    void relayout();
    QList<Placed> placed() const { return m_placed; }
    // Automatic captions that found no free place (named by their widgets), from the last layout.
    QStringList unplaced() const { return m_unplaced; }
    // Whether a layout is asked for and not yet made (the widgets moved, showed or hid since the last one).
    bool relayoutPending() const { return m_pending; }
    const CaptionTable& table() const { return m_table; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CCaptionLayer(QWidget* form, Namer namer);
    void watch(QWidget* widget);
    void scheduleRelayout();

    QWidget* m_form;
    Namer m_namer;
    CaptionTable m_table;
    QList<Placed> m_placed;
    QStringList m_unplaced;
    QList<QPointer<QWidget>> m_watched;
    bool m_pending = false;
};

} // namespace NS_Widgets
