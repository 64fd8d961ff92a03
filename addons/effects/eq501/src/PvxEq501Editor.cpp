/*
 * Builds the equalizer's editor widget by creating effect, parameter storage and panel on the
 * shared wrapper and passing them, with the slot list, images and parameter tables, to one
 * assembly call. The resulting size then goes to kvpInit, and the destructor calls kvpTerm.
 */
#include "pvxeq501/PvxEq501Editor.h"

#include "effectaddon/PvxEditorParts.h"
#include "pvxeq501/Eq501Tables.h"

JPVX_EQ501Storage::JPVX_EQ501Storage() = default;

JPVX_EQ501Storage::~JPVX_EQ501Storage() = default;

// Parameters 0 .. 13 on slots 0 .. 13.
const KVP_R7QIndexInfo PvxEq501Editor::kIndexInfoList[] = {{0, 0},   {1, 1},   {2, 2},   {3, 3},   {4, 4},
                                                           {5, 5},   {6, 6},   {7, 7},   {8, 8},   {9, 9},
                                                           {10, 10}, {11, 11}, {12, 12}, {13, 13}, {-2, -1}};
// Pairs each resource id with its image path; the entry with id 0 and a null path ends the list.
const KVP_R7QBitmapInfo PvxEq501Editor::kBitmapInfoList[] = {
    {150, ":/img/dneq_knb_q.png"},   {160, ":/img/dneq_knb_f.png"}, {170, ":/img/dneq_knb_g.png"},
    {200, ":/img/dneq_knb_vol.png"}, {500, ":/img/dneq_bak.png"},   {0, nullptr}};

PvxEq501Editor::PvxEq501Editor(QWidget* parent, const char* name, Qt::WindowFlags flags, EAssignBlock block)
    : PvxEditor(parent, name, flags, block)
{
    auto* fx = new JPVX_EQ501Effect(&m_wrapper);
    auto* parameters = new JPVX_EQ501Storage;
    auto* panel = new JPVX_EQ501Editor(&m_wrapper);
    long width = 0;
    long height = 0;
    PvxAssembleEditor(
        m_wrapper, fx, parameters, panel,
        {kIndexInfoList, kBitmapInfoList, PvxParameterDefines(PvxEq501Parameters(), kPvxEq501ParameterCount),
         PvxBankDefines(PvxEq501Programs(), kPvxEq501ProgramCount), 0},
        [fx] { return new PVX_EQ501(fx); }, width, height);
    m_effect = fx;
    m_parameterStorage = parameters;
    m_guiEditor = panel;
    kvpInit(static_cast<int>(width), static_cast<int>(height));
}

PvxEq501Editor::~PvxEq501Editor()
{
    // Runs before the base destructor, while the base part of the widget is still intact.
    PvxEq501Editor::kvpTerm();
}
