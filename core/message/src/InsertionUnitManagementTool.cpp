/*
 * Keeps a map from insertion unit number to the part that holds the unit, with freeMarker_
 * standing for no holder. The constructor marks the units free, use() records a holder, and the
 * seek methods search the map in either direction. A unit becomes free again when use() is called
 * with the free marker.
 */
#include "message/InsertionUnitManagementTool.h"

namespace CMA
{

InsertionUnitManagementTool::InsertionUnitManagementTool(const unsigned char* parameterCodes,
                                                         const unsigned char* switchCodes,
                                                         unsigned short unitSum, unsigned short freeMarker)
    : parameterCodes_(parameterCodes), switchCodes_(switchCodes), unitSum_(unitSum), freeMarker_(freeMarker)
{
    for (unsigned short unit = 0; unit < unitSum_; ++unit)
        (*this)[static_cast<unsigned char>(unit)] = freeMarker_;
}

InsertionUnitManagementTool::~InsertionUnitManagementTool()
{
    clear();
}

unsigned char InsertionUnitManagementTool::tgiParameterCode(unsigned char unit) const
{
    // The table is read in place, so a non-null one needs at least unitSum_ entries. A null table
    // or a unit out of range gives 0.
    return unit < unitSum_ && parameterCodes_ != nullptr ? parameterCodes_[unit] : 0;
}

unsigned char InsertionUnitManagementTool::tgiSwitchCode(unsigned char unit) const
{
    return unit < unitSum_ && switchCodes_ != nullptr ? switchCodes_[unit] : 0;
}

bool InsertionUnitManagementTool::seekUsed(unsigned short part, unsigned char& unit)
{
    // The entries in key order are the units in number order: one walk instead of a look-up per unit.
    for (const auto& [number, holder] : *this)
    {
        if (number >= unitSum_)
            break;
        if (holder == part)
        {
            unit = number;
            return true;
        }
    }
    // On failure unit receives the unit count, one past the last valid number, so callers must
    // test the result before using it.
    unit = static_cast<unsigned char>(unitSum_);
    return false;
}

bool InsertionUnitManagementTool::seekUnUsed(unsigned char& unit)
{
    // A free unit is one held by the marker: with units 0 and 1 taken and 2 free, this yields 2.
    return seekUsed(freeMarker_, unit);
}

void InsertionUnitManagementTool::use(unsigned char unit, unsigned short part)
{
    (*this)[unit] = part;
}

unsigned short InsertionUnitManagementTool::seekPart(unsigned char unit)
{
    return (*this)[unit];
}

} // namespace CMA
