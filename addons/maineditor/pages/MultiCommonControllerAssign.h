#pragma once

#include <span>

#include "maineditor/Editor.h"
#include "ui_MultiCommonControllerAssign.h"

class CVPopup;
class MainEditorIEditorExtensions;

// The controller numbers of the instrument's nine physical controllers (ribbon, foot controllers 1 and 2,
// foot switch, assignable knobs and switches, breath controller). Each controller is a row of a knob, a
// text field and a pop-up bound to the same system setting; the pop-up names the controller that the number
// stands for (the foot switch also offers five functions). The page is bound once, in initialize, and takes
// no part in page copy and paste. GUI thread only.
class MultiCommonControllerAssign : public CEditor, public Ui::MultiCommonControllerAssign
{
    Q_OBJECT

public:
    // Names by assignment value 0 to 100: "off", the controller names of control changes 1 to 95 ("---" for
    // numbers without one), then the foot switch's five functions.
    static constexpr int kTargetCount = 101;
    static std::span<const char* const> controlTargetTable();

    explicit MultiCommonControllerAssign(MainEditorIEditorExtensions* mainWindow);

    // Binds every row and gives the nine pop-ups the names of their ranges.
    void initialize(R7QIMemAPI* api) override;

    // Gives the pop-up the names of the values of its current range, from the first name on; a range wider
    // than the table gets the whole table (the pop-up then shows the memory API's texts).
    static void setControlTargetList(CVPopup* popup);
};
