#pragma once
// The kit every editor page is tested and seen with.
//
// - OnlineRig: the simulated instrument on the loopback MIDI driver and the product memory API online with it
//   (its editor port on the instrument's Port4), made once per test program on first use and ended after the
//   last test. Pages run against the real model, the real send road and the instrument's own core.
// - PageHarness: per test, the main window on that memory API (post-initialised, shown offscreen in its
//   part-edit layout) with a page opened in its page area and bound as the part tree binds it; user input on
//   a widget (edit: a drag, a click or typed text), the road of an edit checked end to end (expectWrite: the
//   editor's model value, the parameter change sent, the instrument's value), a change made on the
//   instrument's side (fromInstrument: written into the instrument's model, which sends it as the instrument
//   does; its delivery to the editor awaited), and pictures (render: a PNG under <build>/snapshots/, beside
//   the main window's picture program's).
// - Form checks: the widget tree of a page against rows typed from its form's table, the bound widgets whose
//   named addresses the memory API cannot resolve (such a widget is silently hidden), and the font families
//   that do not map to an installed font.
//
// GUI thread only; the instrument runs on its own thread and is reached through its run and panel calls.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "maineditor/MainEditorIEditorExtensions.h"

class CElementEditor;
class CPartEditor;
class QWidget;
class R7QIMemAPI;

namespace SimInstrument
{
class Instrument;
}

// QStrings in the tests' messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace PageKit
{

using Bytes = std::vector<std::uint8_t>;

// The process's instrument and the memory API online with it.
class OnlineRig
{
public:
    // Made on the first call (the loopback MIDI driver must be active); ended after the last test.
    static OnlineRig& instance();
    // Whether the rig could be made (the loopback was there and the instrument plugged).
    static bool available();
    // Ends the rig, if one was made; the next instance() makes a new one. Tests that reset the MIDI loopback
    // (which unplugs every endpoint) call it first, so that no later page test meets a rig whose instrument
    // is gone.
    static void discard();

    R7QIMemAPI* api() const;
    SimInstrument::Instrument& instrument() const;
    // The editor state's online parameter reads 2; waits up to the time given for it.
    bool isOnline() const;
    bool waitOnline(int milliseconds = 10000);

    // Waits until what the editor wrote so far has left its port's queue for the wire.
    bool waitForOutput(int milliseconds = 30000) const;
    // The SysEx parameter changes the editor sent the instrument since the last clearSends (the editor's
    // own requests and active sensing left out), once its output has left.
    std::vector<Bytes> parameterChanges() const;
    void clearSends();

    struct Parts;
    ~OnlineRig();

private:
    OnlineRig();
    std::unique_ptr<Parts> d;
};

// A named address resolved for a part and an element (or drum key): "FE" to the part's channel, "FC" to the
// element, as a page bound to them resolves it.
struct Resolved
{
    short element = -1;
    short param = -1;
    short channel = -1;
    bool ok() const { return element >= 0 && param >= 0 && channel >= 0; }
};
Resolved resolve(R7QIMemAPI* api, const QString& address, int part, int element);

// One widget of a form as its table types it: object name, class, geometry in its parent (x and y both below
// 0: a place the table leaves open, only the size compared), named address
// (empty: none; a graph's ";"-joined list; a twin slider's low and high address joined by ";") and the
// object name of its parent widget (empty: the page).
struct WidgetRow
{
    const char* name;
    const char* className;
    QRect geometry;
    QString address;
    const char* parent = "";
};

// The differences between the widgets of a page, in creation order (children of the page and of its
// container widgets, windowless labels included; the compare mask and the edit-flag indicators of the page
// base left out), and the rows: one line per difference, none when they are equal.
QStringList compareWidgetTree(QWidget* page, const std::vector<WidgetRow>& rows);
// The named addresses of the page's bound widgets (graph lists split at ";") that the memory API cannot
// parse, each with its widget's object name.
QStringList unresolvedAddresses(R7QIMemAPI* api, QWidget* page);
// The font families of the page and its widgets that resolve to no installed font, and the product families
// that are not mapped to the stand-in.
QStringList unmappedFonts(QWidget* page);

// User input on a widget.
struct Edit
{
    enum Kind
    {
        Drag,  // a press in the middle, a move by steps (up for positive, one pixel per step), a release
        Click, // a press and release at the point (the middle when null)
        Text   // a double click, the text typed, Return
    };
    Kind kind = Click;
    int steps = 0;
    QPoint at;
    QString text;

    static Edit drag(int steps);
    static Edit click(QPoint at = QPoint());
    static Edit typed(const QString& text);
};

class PageHarness
{
public:
    // The main window on the online memory API, in its part-edit layout, shown offscreen; the instrument and
    // the editor in multi mode.
    PageHarness();
    ~PageHarness();
    PageHarness(const PageHarness&) = delete;
    PageHarness& operator=(const PageHarness&) = delete;

    R7QIMemAPI* api() const;
    MainEditorIEditorExtensions* window() const;
    SimInstrument::Instrument& instrument() const;

    // Makes a page as the part tree does (with the main window), initialises it, shows it in the page area
    // and binds it to the part and element; the harness deletes it at the end.
    template <class Page> Page* open(int part, int element, bool drum = false)
    {
        auto* page = new Page(window());
        adopt(page);
        setDrumVoice(page, part, drum);
        bind(page, part, element);
        return page;
    }
    // Initialises the page with the memory API and shows it in the main window's page area.
    void adopt(CPartEditor* page);
    // Binds the page to the part and element as the part tree does (setPartElement).
    void bind(CElementEditor* page, int part, int element);
    // Binds a part page to the part as the part tree does (setPart); the element is not used.
    void bind(CPartEditor* page, int part, int element = 0);
    // The mode of the instrument and of the editor: voice mode (true) or multi mode; the pages hear it.
    void setVoiceMode(bool voice);
    // The voice type of the part's voice, and the page told as the part tree tells it.
    void setDrumVoice(CPartEditor* page, int part, bool drum);

    // Input on a widget, as the user gives it; false when the widget cannot take that kind.
    bool edit(QWidget* widget, const Edit& input);
    // After an edit: the editor's model holds the value at the address resolved for part and element, a
    // parameter change with that value left for the instrument, and the instrument's model holds it too.
    ::testing::AssertionResult expectWrite(const QString& address, int part, int element, int value);
    // A value changed on the instrument's side; true once the editor's model holds it (events run).
    ::testing::AssertionResult fromInstrument(const QString& address, int part, int element, int value);
    int editorValue(const QString& address, int part, int element) const;
    int instrumentValue(const QString& address, int part, int element) const;
    // Writes a value into the editor's model as a widget does (sent to the instrument), events run.
    void write(const QString& address, int part, int element, int value);

    // The page (or any widget) as a PNG under <build>/snapshots/<name>.png; the file's path, empty when it
    // could not be written. A page is drawn inside the main window's page area.
    QString render(QWidget* widget, const QString& name);
    // Runs the GUI thread's posted events (and waits for the instrument to answer what is queued).
    void settle();

private:
    struct Parts;
    std::unique_ptr<Parts> d;
};

} // namespace PageKit
