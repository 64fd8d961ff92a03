#pragma once
// What the two audio-input strips (MixerADzNetSBar, MixerADzNetLBar) share: 801 x 27, the part they stand
// for (the "partNumber" property that the strip's context-menu filter reads; setPart re-targets the strip's
// part addresses to it) and the selection highlight of each layout. Each size says which parts it takes and
// what else a part or layout change shows.
//
// GUI thread only.

#include <QFrame>

#include "mixer/MixerFamily.h"

class MixerADzNetBarBase : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(int partNumber READ part)

public:
    // Keeps the memory API; setPart binds the strip's widgets.
    void initialize(R7QIMemAPI* memApi);

    int part() const { return partIndex; }
    bool isSelected() const { return selected; }
    bool isStretched() const { return stretched; }
    const MixerFamily::LayoutPair& highlight() const { return highlightPair; }

public slots:
    // Keeps the part (one the size takes) and binds the strip's part addresses to it.
    void setPart(int part);
    // The strip's highlight of the current layout on (or both off); a repeated value changes nothing.
    void select(bool on = true);
    // The layout; a selected strip swaps its highlight.
    void stretch(bool stretched);

protected:
    // Starts wide (true) or narrow.
    MixerADzNetBarBase(QWidget* parent, MainEditorIEditorExtensions* editor, bool wide);
    // After the size's setupUi: hides both highlights and moves the strip to (x, y) of its parent.
    void bindStrip(const MixerFamily::LayoutPair& highlights, int x, int y);

    // Whether setPart keeps the part (any by default).
    virtual bool takesPart(int part) const
    {
        static_cast<void>(part);
        return true;
    }
    // What else a part change (after binding) and a layout change show.
    virtual void partChanged() {}
    virtual void layoutChanged() {}

    MainEditorIEditorExtensions* editor = nullptr;
    R7QIMemAPI* memAPI = nullptr;
    int partIndex = 0;
    bool selected = false;
    bool stretched = true;

private:
    MixerFamily::LayoutPair highlightPair;
};
