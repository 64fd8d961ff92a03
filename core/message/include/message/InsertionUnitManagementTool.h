#pragma once

#include <map>

#include "cma/cma_export.h"

namespace CMA
{

// InsertionUnitManagementTool: which part each of the tone generator's insertion effect units serves
// (unit number → part number; the free marker stands for no part), and each unit's tone-generator codes.
// Allotment is first fit: take the lowest free unit with seekUnUsed and record the part with use; give it
// back with use (unit, free marker). Parts 0 to 15 are recorded by number, the A/D input part as 64.
// Threads: no lock; the core's callers serialise their calls.
class CMA_EXPORT InsertionUnitManagementTool : public std::map<unsigned char, unsigned short>
{
public:
    // Units 0 to unitSum - 1, all free. The code tables hold one byte per unit and must outlive the tool.
    InsertionUnitManagementTool(const unsigned char* parameterCodes, const unsigned char* switchCodes,
                                unsigned short unitSum, unsigned short freeMarker);
    virtual ~InsertionUnitManagementTool();

    unsigned short sum() const { return unitSum_; }
    unsigned short freeMarker() const { return freeMarker_; }
    // The unit's code byte; 0 for a unit past the tables.
    unsigned char tgiParameterCode(unsigned char unit) const;
    unsigned char tgiSwitchCode(unsigned char unit) const;

    // The lowest unit that serves the part: true with that unit, or false with the unit count.
    bool seekUsed(unsigned short part, unsigned char& unit);
    // The lowest free unit: true with that unit, or false with the unit count.
    bool seekUnUsed(unsigned char& unit);
    // The unit now serves the part (the free marker frees it).
    void use(unsigned char unit, unsigned short part);
    // The part the unit serves; a unit without an entry is entered with part 0.
    unsigned short seekPart(unsigned char unit);

private:
    const unsigned char* parameterCodes_;
    const unsigned char* switchCodes_;
    unsigned short unitSum_;
    unsigned short freeMarker_;
};

} // namespace CMA
