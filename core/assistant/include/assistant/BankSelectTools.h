#pragma once
// Bank-select tools: the bank MSB and LSB received ahead of a program number, kept until the program
// number that applies them.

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

} // namespace CMA
