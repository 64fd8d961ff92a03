/*
 * Reaches the 8-bit system parameters through the tool box's core model and tests the checksum of
 * bulk messages. The parameter functions share one lookup that yields null when the core or its
 * system model is absent; a read then gives its fallback and a write does nothing. The checksum
 * test finds the checksum's place from the byte count inside the message and compares that byte
 * with the computed sum.
 */
#include "Report.h"
#include "bda/BulkTypes.h"
#include "cma/SystemModel.h"
#include "jobs/JobTools.h"
#include "message/CoreModel.h"
#include "message/SysExCheck.h"

namespace BDA
{

Address::~Address() = default;

namespace Utility
{

namespace bda_utility
{

ModelSrv::ModelParameters<unsigned char>* systemArray(CMA::JobTools& tools)
{
    CMA::CoreModel* core = tools.getCoreModel();
    CMA::SystemParameterModel* system = core != nullptr ? core->system() : nullptr;
    return system != nullptr ? &system->system.param8 : nullptr;
}

// Moves the array's currentElement to leaf and leaves it there, so even a read changes state in
// the model. A failed get gives the fallback too.
unsigned char readSystem(CMA::JobTools& tools, unsigned short leaf, unsigned char fallback)
{
    ModelSrv::ModelParameters<unsigned char>* array = systemArray(tools);
    if (array == nullptr)
        return fallback;
    unsigned char value = fallback;
    array->currentElement = leaf;
    if (array->get(value, leaf, false) != ModelSrv::ModelRes_Success)
        return fallback;
    return value;
}

} // namespace bda_utility
using bda_utility::readSystem;
using bda_utility::systemArray;

unsigned char getDeviceNumber(CMA::JobTools& tools, unsigned char* deviceByte)
{
    // Cleared first, so a number of DeviceNumber_All or above leaves 0 here instead of the
    // caller's old value.
    if (deviceByte != nullptr)
        *deviceByte = 0;
    // Without a system model nothing may be sent or received: the number reads as "off".
    const unsigned char number = readSystem(tools, SystemLeaf_DeviceNumber, DeviceNumber_Off);
    if (deviceByte != nullptr && number < DeviceNumber_All)
        *deviceByte = number;
    return number;
}

unsigned char getBulkReceiveSwitch(CMA::JobTools& tools)
{
    return readSystem(tools, SystemLeaf_BulkReceiveSwitch, 0);
}

void setBulkReceiveSwitch(CMA::JobTools& tools, unsigned char value)
{
    ModelSrv::ModelParameters<unsigned char>* array = systemArray(tools);
    if (array == nullptr)
        return;
    array->currentElement = SystemLeaf_BulkReceiveSwitch;
    (void)array->set(value, SystemLeaf_BulkReceiveSwitch, false);
}

// The 0 returned for a misfit can also be a genuine sum, so a caller must test the fit separately,
// as isCorrectCheckSum does.
unsigned char calcCheckSum(const unsigned char* message, std::uint32_t length)
{
    // A message too short to hold its byte count cannot agree with it either.
    if (!CMA::fitsBulkBlock(message, length))
    {
        Detail::report("Utilities", __LINE__, "error : wrong length ! [length = %d]\n",
                       static_cast<int>(length));
        return 0;
    }
    return CMA::getBulkSumValue(message, length);
}

bool isCorrectCheckSum(const unsigned char* message, std::uint32_t length)
{
    if (length <= 6)
    {
        Detail::report("Utilities", __LINE__, "Message is too short!!!\n");
        return false;
    }
    // Ten bytes come before the data: count bytes 0 and 67 put the checksum at 77, so length must
    // be at least 78. Shorter messages were refused above because bytes 5 and 6 are read here.
    const std::uint32_t position = static_cast<std::uint32_t>(message[5]) * 128u + message[6] + 10u;
    if (position >= length)
    {
        Detail::report("Utilities", __LINE__, "Message is too short!!!\n");
        return false;
    }
    const unsigned char sum = calcCheckSum(message, length);
    // A length that disagrees with the count is wrong whatever byte stands at the checksum's place.
    return CMA::fitsBulkBlock(message, length) && message[position] == sum;
}

} // namespace Utility

} // namespace BDA
