#pragma once
// The master and additional-model leaves the master and remote jobs use, and how a new master takes effect.

#include "cma/MasterParameterModel.h"
#include "jobs/NodeRecord.h"

namespace CMA::JobLeaf
{

// Master common.
inline constexpr unsigned short ModeChange = 0;
inline constexpr unsigned short ProgramNumber = 3;
inline constexpr unsigned short ZoneOnOff = 4;
// Master zone.
inline constexpr unsigned short TransmitChannel = 0;
inline constexpr unsigned short MidiSwitch = 1;
inline constexpr unsigned short TgSwitch = 2;
inline constexpr unsigned short NoteLimitLow = 5;
inline constexpr unsigned short NoteLimitHigh = 6;
// Additional "master" node.
inline constexpr unsigned short AddProgramNumber = 0;
inline constexpr unsigned short AddCurrentNumber = 1;
// Additional "remote" node.
inline constexpr unsigned short AddControlTemplateNumber = 0;
inline constexpr unsigned short AddCurrentTemplateStore = 1;

// The zones a master block carries.
inline constexpr unsigned short StoredZoneSum = 4;

// The master's program-change reaction runs once for a new master: "Mode Change" is forced when it is no
// longer `old` (the mode changes), otherwise "Program Number" is forced to itself (the program is called
// up in the mode that stays).
inline void takeEffect(MasterParameterModel& master, unsigned char old)
{
    const unsigned char now = Record::get(master.common.param8, ModeChange);
    if (now != old)
        Record::set(master.common.param8, ModeChange, now, true);
    else
        Record::set(master.common.param8, ProgramNumber, Record::get(master.common.param8, ProgramNumber),
                    true);
}

} // namespace CMA::JobLeaf
