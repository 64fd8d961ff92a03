/*
 * Supplies the controller names that the page's nine pop-ups show. A sparse list of named values
 * is spread over a full table at compile time, so a value is directly its index. After the base
 * class has initialised the page, initialize passes each pop-up to setControlTargetList, which
 * cuts the table to the length of the pop-up's range and hands it over as one joined text.
 */
#include "pages/MultiCommonControllerAssign.h"

#include <QStringList>

#include <algorithm>
#include <array>

#include "maineditor/MainEditorIEditorExtensions.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace MultiCommonControllerAssign_cpp
{

// The named entries; every other value up to 95 is a control change without a standard name ("---").
struct NamedTarget
{
    int value;
    const char* name;
};
// Each value is used as an index into the table, so it must lie between 0 and kTargetCount - 1. A
// larger one stops the build, because the table is a constant expression.
constexpr NamedTarget kNamedTargets[] = {
    {0, "off"},
    {1, "Modulation Wheel"},
    {2, "Breath Controller"},
    {4, "Foot Controller"},
    {5, "Portamento Time"},
    {6, "Data Entry MSB"},
    {7, "Channel Volume"},
    {10, "Pan"},
    {11, "Expression Controller"},
    {16, "General Controller 1"},
    {17, "General Controller 2"},
    {18, "General Controller 3"},
    {19, "General Controller 4"},
    {32, "Bank Select LSB"},
    {38, "Data Entry LSB"},
    {64, "Sustain Pedal"},
    {65, "Portamento Switch"},
    {66, "Sostenuto"},
    {67, "Soft Pedal"},
    {71, "Harmonic Content"},
    {72, "Release Time"},
    {73, "Attack Time"},
    {74, "Brightness"},
    {75, "Decay Time"},
    {80, "General Controller 5"},
    {81, "General Controller 6"},
    {82, "General Controller 7"},
    {83, "General Controller 8"},
    {84, "Portamento Control"},
    {91, "Effects 1 Depth"},
    {92, "Effects 2 Depth"},
    {93, "Effects 3 Depth"},
    {94, "Effects 4 Depth"},
    {95, "Effects 5 Depth"},
    // The foot switch's functions.
    {96, "ARP Switch"},
    {97, "Play/Stop"},
    {98, "Program Change Inc"},
    {99, "Program Change Dec"},
    {100, "Octave Reset"},
};

constexpr std::array<const char*, MultiCommonControllerAssign::kTargetCount> makeTargetTable()
{
    std::array<const char*, MultiCommonControllerAssign::kTargetCount> table{};
    for (const char*& name : table)
        name = "---";
    // Runs after the fill, so named entries replace the placeholder: index 7 becomes "Channel
    // Volume" while index 3 keeps "---".
    for (const NamedTarget& target : kNamedTargets)
        table[static_cast<std::size_t>(target.value)] = target.name;
    return table;
}

constexpr std::array<const char*, MultiCommonControllerAssign::kTargetCount> kControlTargetTable =
    makeTargetTable();

} // namespace MultiCommonControllerAssign_cpp

std::span<const char* const> MultiCommonControllerAssign::controlTargetTable()
{
    // The span points at static storage, so callers may keep it for the life of the program.
    return MultiCommonControllerAssign_cpp::kControlTargetTable;
}

MultiCommonControllerAssign::MultiCommonControllerAssign(MainEditorIEditorExtensions* mainWindow)
    : CEditor(mainWindow)
{
    setupUi(this);
}

void MultiCommonControllerAssign::initialize(R7QIMemAPI* api)
{
    CEditor::initialize(api);
    // The names follow the range each pop-up has at this moment; if a range changes later,
    // setControlTargetList has to be called again for it.
    for (CVPopup* popup : {selectAssignKnob1, selectAssignKnob2, selectAssignSw1, selectAssignSw2, selectRB,
                           selectFC1, selectFC2, selectFS, selectBC})
        setControlTargetList(popup);
}

void MultiCommonControllerAssign::setControlTargetList(CVPopup* popup)
{
    if (!popup)
        return;
    const std::span<const char* const> table = controlTargetTable();
    // Counts both ends of the range, in long long so that the + 1 cannot overflow at the largest
    // int. A range of 0 to 95 gives 96 names, which leaves out the foot switch's functions; 0 to
    // 100 gives all 101.
    const long long span = static_cast<long long>(popup->maximum()) + 1 - popup->minimum();
    // A maximum below the minimum gives no names, and the upper bound keeps the loop inside the
    // table.
    const std::size_t count =
        span < 1 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(span), table.size());
    QStringList names;
    names.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i)
        names.append(QString::fromLatin1(table[i]));
    // The semicolon separates the labels, so no name in the table may contain one.
    popup->setLabels(names.join(QLatin1Char(';')));
}
