#pragma once

#include <QRect>

class CLabelDisplay;
class IClientServices;
class QWidget;

// What the editor pages, the mode panel and the info area ask of the main window. The main window implements
// both interfaces; the panels and pages see only these, so that each of them can be built and tested on its
// own parent with a small stand-in for the window. GUI thread only.

// The page bases and the mode panel: the running compare and the key filtering under a compare mask.
class MainEditorPageHost
{
public:
    // The running compare, as the main window keeps it.
    enum CompareKind
    {
        kMixingCompare = 0,
        kVoiceCompare = 1,
        kNoCompare = 2
    };

    virtual ~MainEditorPageHost();

    // 0 mixing compare, 1 voice compare, 2 none.
    virtual int currentCompareKind() const = 0;
    // Swallows (on) or lets through again (off) the key input of the widget and of its descendants that lie
    // in rect (a null rect: all of them).
    virtual void disableKeyEvent(QWidget* widget, bool on, const QRect& rect) = 0;
};

// The info area and the message surfaces: the main window's widgets and selection state that they read.
class MainEditorInfoHost
{
public:
    virtual ~MainEditorInfoHost();

    // The main window: the parent of the start-up error overlay, whose size the overlay takes.
    virtual QWidget* infoWindow() = 0;
    // The "info" label of the tree-and-info panel; null while there is no such panel.
    virtual CLabelDisplay* infoLabel() const = 0;
    // The selected part (0 to 15) and whether the instrument is in voice mode.
    virtual int infoSelectedPart() const = 0;
    virtual bool infoVoiceMode() const = 0;
    // The component's client services; null when there are none.
    virtual IClientServices* infoClientServices() const = 0;
    // Turns painting on again for the trees of the tree-and-info panel, the page in the page frame and the
    // keyboard panel (called when the start-up error overlay is shown over them).
    virtual void enablePanelUpdates() = 0;
};
