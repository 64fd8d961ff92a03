#pragma once

#include <QPoint>
#include <QPointer>

#include "maineditor/Editor.h"
#include "ui_ElementAll.h"

class CSimpleNotifier;
class ElementAllParam;
class MainEditorIEditorExtensions;

// The all-elements page: the eight elements of the current part's voice side by side, a column of element
// switches at the left edge and one row per element (ElementAllParam) beside it. A part page: it follows the
// current part only, and every row fixes its own element.
//
// In multi mode the pan knob and field of every row show only while the part's voice-pan switch is on; in
// voice mode they always show. The page looks the same for normal and drum voices and does not react to the
// element switches. Only the switch column, the pan notifier and the rows are bound to the part, never the
// page as a whole.
//
// Calling order: construct, initialize, then setPart any number of times; refresh and openWaveLibrary only
// after initialize. GUI thread only.
class ElementAll : public CPartEditor, public Ui::ElementAll
{
    Q_OBJECT

public:
    static constexpr int kRowCount = 8;
    // The top-left corner of row 0, and the distance from one row to the next.
    static const QPoint ElementParamPosition;
    static constexpr int kRowPitch = 62;

    explicit ElementAll(MainEditorIEditorExtensions* mainEditor);
    ~ElementAll() override;

    // The base's initialisation, the voice-pan notifier of the current part, then every row.
    void initialize(R7QIMemAPI* api) override;
    // Re-reads the eight wave names.
    void refresh() override;
    // Binds the voice-pan notifier, the element switches and the rows to the part and re-lays the pans.
    void setPart(int part) override;
    // Shows (open) or hides the wave-library highlight of one row; an element outside 0 to 7 is ignored.
    void openWaveLibrary(int element, bool open);

    ElementAllParam* row(int element) const;
    CSimpleNotifier* voicePanNotifier() const { return panOnOffNotifier; }

public slots:
    void widgetShowHide() override;
    void updateMode() override;

private:
    ElementAllParam* rows[kRowCount] = {};
    QPointer<CSimpleNotifier> panOnOffNotifier;
};
