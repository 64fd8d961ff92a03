/*
 * Clears the bank bytes a tool remembers when the model part it observes reports a change at the
 * watched index; other indices are ignored.
 */
#include "assistant/BankSelectTools.h"

namespace CMA
{

BankSelectManagementTool::~BankSelectManagementTool() = default;

void BankSelectManagementTool::update(ModelSrv::ModelPart*, const unsigned char&, unsigned short index)
{
    if (index == watchedIndex)
        reset();
}

PartBankSelectManagementTool::~PartBankSelectManagementTool() = default;
PerfBankSelectManagementTool::~PerfBankSelectManagementTool() = default;

} // namespace CMA
