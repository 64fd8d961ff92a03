#pragma once
// The key table that joins the VST 3 form of a key to Qt's: the editor server reads it from virtual key to Qt
// key when a host hands it a key, and the standalone program's main window reads it the other way when it
// hands a Qt key to the plug-in's view. It is the one copy of the table; unlike the plug-in's contract
// (memapi/vstapi) it needs Qt's headers (not its libraries).

#include <QtCore/qnamespace.h>

#include <cstdint>

namespace VstKeys
{

// The VST 3 modifier bits.
inline constexpr std::int16_t kShift = 1;
inline constexpr std::int16_t kAlternate = 2;
inline constexpr std::int16_t kCommand = 4;
inline constexpr std::int16_t kControl = 8;

// One row of the key table: a VST 3 virtual key, its Qt key (Qt::Key_unknown without one) and its
// character (0 for none).
struct KeyRow
{
    std::int16_t virtualKey;
    std::int32_t qtKey;
    char character;
};

// The 71 rows, one per virtual key from 1 to 71 in order.
inline constexpr KeyRow kKeyTable[] = {
    {1, Qt::Key_Backspace, 0},   {2, Qt::Key_Tab, 0},         {3, Qt::Key_Clear, 0},
    {4, Qt::Key_Return, 0},      {5, Qt::Key_Pause, 0},       {6, Qt::Key_Escape, 0},
    {7, Qt::Key_Space, 0},       {8, Qt::Key_unknown, 0},     {9, Qt::Key_End, 0},
    {10, Qt::Key_Home, 0},       {11, Qt::Key_Left, 0},       {12, Qt::Key_Up, 0},
    {13, Qt::Key_Right, 0},      {14, Qt::Key_Down, 0},       {15, Qt::Key_PageUp, 0},
    {16, Qt::Key_PageDown, 0},   {17, Qt::Key_Select, 0},     {18, Qt::Key_Printer, 0},
    {19, Qt::Key_Enter, 0},      {20, Qt::Key_Print, 0},      {21, Qt::Key_Insert, 0},
    {22, Qt::Key_Delete, 0},     {23, Qt::Key_Help, 0},       {24, Qt::Key_0, '0'},
    {25, Qt::Key_1, '1'},        {26, Qt::Key_2, '2'},        {27, Qt::Key_3, '3'},
    {28, Qt::Key_4, '4'},        {29, Qt::Key_5, '5'},        {30, Qt::Key_6, '6'},
    {31, Qt::Key_7, '7'},        {32, Qt::Key_8, '8'},        {33, Qt::Key_9, '9'},
    {34, Qt::Key_Asterisk, '*'}, {35, Qt::Key_Plus, '+'},     {36, Qt::Key_Comma, ','},
    {37, Qt::Key_Minus, '-'},    {38, Qt::Key_Period, '.'},   {39, Qt::Key_Slash, '/'},
    {40, Qt::Key_F1, 0},         {41, Qt::Key_F2, 0},         {42, Qt::Key_F3, 0},
    {43, Qt::Key_F4, 0},         {44, Qt::Key_F5, 0},         {45, Qt::Key_F6, 0},
    {46, Qt::Key_F7, 0},         {47, Qt::Key_F8, 0},         {48, Qt::Key_F9, 0},
    {49, Qt::Key_F10, 0},        {50, Qt::Key_F11, 0},        {51, Qt::Key_F12, 0},
    {52, Qt::Key_NumLock, 0},    {53, Qt::Key_ScrollLock, 0}, {54, Qt::Key_Shift, 0},
    {55, Qt::Key_Control, 0},    {56, Qt::Key_Alt, 0},        {57, Qt::Key_Equal, 0},
    {58, Qt::Key_unknown, 0},    {59, Qt::Key_unknown, 0},    {60, Qt::Key_unknown, 0},
    {61, Qt::Key_unknown, 0},    {62, Qt::Key_unknown, 0},    {63, Qt::Key_unknown, 0},
    {64, Qt::Key_unknown, 0},    {65, Qt::Key_F13, 0},        {66, Qt::Key_F14, 0},
    {67, Qt::Key_F15, 0},        {68, Qt::Key_F16, 0},        {69, Qt::Key_F17, 0},
    {70, Qt::Key_F18, 0},        {71, Qt::Key_F19, 0},
};
inline constexpr int kKeyRows = static_cast<int>(sizeof kKeyTable / sizeof kKeyTable[0]);
static_assert(kKeyRows == 71);

} // namespace VstKeys
