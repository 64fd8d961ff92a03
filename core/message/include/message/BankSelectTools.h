#pragma once
// The tools that remember what was received between channel messages: the bank MSB and LSB received ahead
// of a program number, and the registered and non-registered parameter numbers of a channel.

#include "cma/cma_export.h"
#include "modelsrv/ModelUpdater.h"

namespace CMA
{

// BankSelectManagementTool: remembers a received bank MSB and LSB (0xFF: nothing received). Subscribed to a
// block whose "Program Number" it watches (leaf 2), a change of that leaf forgets both bytes.
// Threads: none of its own; the core's caller serialises its use.
class CMA_EXPORT BankSelectManagementTool : public ModelSrv::ModelUpdater<unsigned char>
{
public:
    static constexpr unsigned char nullValue = 0xFF;
    static constexpr unsigned short watchedIndex = 2;

    ~BankSelectManagementTool() override;
    void update(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
    using ModelSrv::ModelUpdater<unsigned char>::update;

    void reset()
    {
        msb_ = nullValue;
        lsb_ = nullValue;
    }
    bool setMsb(unsigned char msb)
    {
        msb_ = msb;
        return true;
    }
    bool setLsb(unsigned char lsb)
    {
        lsb_ = lsb;
        return true;
    }
    unsigned char getMsb() const { return msb_; }
    unsigned char getLsb() const { return lsb_; }
    bool isMsbEffective() const { return msb_ != nullValue; }
    bool isLsbEffective() const { return lsb_ != nullValue; }
    bool isEffective() const { return isMsbEffective() && isLsbEffective(); }

private:
    unsigned char msb_ = nullValue;
    unsigned char lsb_ = nullValue;
};

class CMA_EXPORT PartBankSelectManagementTool : public BankSelectManagementTool
{
public:
    ~PartBankSelectManagementTool() override;
};

class CMA_EXPORT PerfBankSelectManagementTool : public BankSelectManagementTool
{
public:
    ~PerfBankSelectManagementTool() override;
};

// RegisterdParameterManagementTool: the RPN and NRPN numbers last received on one channel (0xFF: nothing).
// A number counts as selected while both its bytes are valid and no byte of the other kind came since.
class CMA_EXPORT RegisterdParameterManagementTool
{
public:
    static constexpr unsigned char nullValue = 0xFF;

    virtual ~RegisterdParameterManagementTool();

    void receivedRPNMsb(unsigned char v);
    void receivedRPNLsb(unsigned char v);
    void receivedNRPNMsb(unsigned char v);
    void receivedNRPNLsb(unsigned char v);
    void resetRPN();
    void resetNRPN();
    // The selected number ((MSB << 8) | LSB) AND 0x7F7F, and whether one is selected.
    bool isRPN(unsigned short& number) const;
    bool isNRPN(unsigned short& number) const;

    unsigned char getRPNMsb() const { return rpnMsb_; }
    unsigned char getRPNLsb() const { return rpnLsb_; }
    unsigned char getNRPNMsb() const { return nrpnMsb_; }
    unsigned char getNRPNLsb() const { return nrpnLsb_; }

private:
    unsigned char rpnSelected_ = 0;
    unsigned char rpnMsb_ = nullValue;
    unsigned char rpnLsb_ = nullValue;
    unsigned char nrpnSelected_ = 0;
    unsigned char nrpnMsb_ = nullValue;
    unsigned char nrpnLsb_ = nullValue;
};

} // namespace CMA
