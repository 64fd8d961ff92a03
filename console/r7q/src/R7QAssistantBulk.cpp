// The product assistant's bulk operations: each passes on to the bulk assistant through the device-link
// factory that made it; without a bulk assistant nothing happens.
#include "r7q/DeviceLinkFactory.h"
#include "r7q/R7QAssistant.h"

void R7QAssistant::setDeviceNumber(int number)
{
    if (m_bulkAssistant)
        m_deviceLink->setDeviceNumber(m_bulkAssistant, number);
}

bool R7QAssistant::receiveBulk(int length, const void* data)
{
    // The tests run left to right and stop at the first failure, so null data or a length of zero
    // or less is refused with false before the device link is called.
    return m_bulkAssistant && data && length > 0 &&
           m_deviceLink->receiveBulk(m_bulkAssistant, static_cast<const unsigned char*>(data), length);
}

bool R7QAssistant::makeAddressList(Bulk::BulkType type)
{
    return m_bulkAssistant && m_deviceLink->makeAddressList(m_bulkAssistant, type);
}

bool R7QAssistant::makeAddressList(VoiceBank::Bank bank, int number)
{
    return m_bulkAssistant && m_deviceLink->makeAddressList(m_bulkAssistant, bank, number);
}

void R7QAssistant::clearAddressList()
{
    if (m_bulkAssistant)
        m_deviceLink->clearAddressList(m_bulkAssistant);
}

int R7QAssistant::sendNextBulk()
{
    return m_bulkAssistant ? m_deviceLink->sendNextBulk(m_bulkAssistant) : 0;
}

int R7QAssistant::requestNextBulk()
{
    return m_bulkAssistant ? m_deviceLink->requestNextBulk(m_bulkAssistant) : 0;
}

int R7QAssistant::getBulkPercent() const
{
    // A missing bulk assistant also reads as 0, so 0 percent alone does not show that a transfer
    // exists.
    return m_bulkAssistant ? m_deviceLink->bulkPercent(m_bulkAssistant) : 0;
}

bool R7QAssistant::sendStoreToFlash()
{
    return m_bulkAssistant && m_deviceLink->sendStoreToFlash(m_bulkAssistant);
}

bool R7QAssistant::isBulkReceive() const
{
    // The test is reversed here: with no bulk assistant the answer is true and the device link is
    // not asked, whereas the other bool methods in this class's bulk part answer false in that
    // case.
    return !m_bulkAssistant || m_deviceLink->isBulkReceive(m_bulkAssistant);
}
