#pragma once
// Stand-in of the part arpeggiator page: its five arpeggio switch buttons, which carry the copyable page's
// right-click menu (a right click selects the switch first, and the menu offers Copy and Paste of the page).
// The filter is made with the page (target the main window) and put on the buttons by initialize, after the
// tree's page filter, so it answers first there.

#include <QList>

#include "maineditor/Editor.h"

class CEditCopyableEventFilter;
class CRadioButton;

class PartCommonArpeggiator : public CPartEditor
{
    Q_OBJECT

public:
    explicit PartCommonArpeggiator(MainEditorPageHost* mainEditor);
    ~PartCommonArpeggiator() override;

    // Clicks the first switch and installs the filter on the five.
    void initialize(R7QIMemAPI* api) override;

    const QList<CRadioButton*>& arpeggioSwitches() const { return m_switches; }
    CEditCopyableEventFilter* copyableFilter() const { return m_filter; }

private:
    QList<CRadioButton*> m_switches;
    CEditCopyableEventFilter* m_filter = nullptr;
};
