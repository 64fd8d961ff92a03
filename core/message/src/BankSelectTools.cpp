/*
 * Keeps the receive state for bank select and for registered and non-registered parameter numbers
 * (RPN and NRPN). The bank tool resets when its watched leaf changes, while the parameter tool
 * gathers number bytes and reports which kind is selected. The kind that received the latest byte
 * wins.
 */
#include "message/BankSelectTools.h"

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

RegisterdParameterManagementTool::~RegisterdParameterManagementTool() = default;

void RegisterdParameterManagementTool::receivedRPNMsb(unsigned char v)
{
    rpnMsb_ = v;
    // Both halves must hold a real value; nullValue in either one deselects.
    rpnSelected_ = rpnMsb_ != nullValue && rpnLsb_ != nullValue ? 1 : 0;
    // Even an incomplete RPN drops the NRPN selection, but the NRPN bytes stay stored, so one
    // later NRPN byte can complete the pair again.
    nrpnSelected_ = 0;
}

void RegisterdParameterManagementTool::receivedRPNLsb(unsigned char v)
{
    rpnLsb_ = v;
    rpnSelected_ = rpnMsb_ != nullValue && rpnLsb_ != nullValue ? 1 : 0;
    nrpnSelected_ = 0;
}

void RegisterdParameterManagementTool::receivedNRPNMsb(unsigned char v)
{
    nrpnMsb_ = v;
    nrpnSelected_ = nrpnMsb_ != nullValue && nrpnLsb_ != nullValue ? 1 : 0;
    rpnSelected_ = 0;
}

void RegisterdParameterManagementTool::receivedNRPNLsb(unsigned char v)
{
    nrpnLsb_ = v;
    nrpnSelected_ = nrpnMsb_ != nullValue && nrpnLsb_ != nullValue ? 1 : 0;
    rpnSelected_ = 0;
}

void RegisterdParameterManagementTool::resetRPN()
{
    rpnMsb_ = nullValue;
    rpnLsb_ = nullValue;
    rpnSelected_ = 0;
}

void RegisterdParameterManagementTool::resetNRPN()
{
    nrpnMsb_ = nullValue;
    nrpnLsb_ = nullValue;
    nrpnSelected_ = 0;
}

bool RegisterdParameterManagementTool::isRPN(unsigned short& number) const
{
    // Masks each half to 7 bits: MSB 1 and LSB 2 give 0x0102. The number is written even when the
    // result is false, so callers must check the result first.
    number = static_cast<unsigned short>(((rpnMsb_ << 8) | rpnLsb_) & 0x7F7F);
    return rpnSelected_ != 0;
}

bool RegisterdParameterManagementTool::isNRPN(unsigned short& number) const
{
    number = static_cast<unsigned short>(((nrpnMsb_ << 8) | nrpnLsb_) & 0x7F7F);
    return nrpnSelected_ != 0;
}

} // namespace CMA
