// The older family's event stream into an event track.
//
// The older stream is a sequence of statuses, each followed by a fixed number of data bytes: steps move a
// running tick on, notes carry their gate time in the status and up to three more bytes, and F-statuses carry
// the other channel messages, tempo and system exclusive. Every event is written at the running tick.
#include <vector>

#include "SequenceIo.h"
#include "contsrv/Data.h"
#include "convert/SequenceConverter.h"

namespace ContSrv
{

using SequenceIo::get;
using SequenceIo::get8;
using SequenceIo::put;
using SequenceIo::writeEvent;

namespace event_convert
{

// Note statuses C0-EF: the gate's high bits are in the status, `extra` more 7-bit groups follow it.
unsigned int writeNoteData(Data& source, Data& target, unsigned char status, unsigned int tick,
                           unsigned int& lastTick)
{
    const unsigned int extra = (status >> 4) - 0xC; // C: 0, D: 1, E: 3
    unsigned char bytes[5] = {};
    const unsigned int groups = extra == 2 ? 3 : extra;
    if (!get(source, bytes, groups + 2))
        return ContRes_ReadError;
    unsigned int gate = status & 0x0F;
    for (unsigned int i = 0; i < groups; ++i)
        gate = (gate << 7) | (bytes[i] & 0x7F);
    const unsigned char event[4] = {0x91, bytes[groups], bytes[groups + 1], 0x00};
    unsigned int result = writeEvent(target, tick, lastTick, event, 4);
    if (result != ContRes_Success)
        return result;
    return target.writeVarData(gate) != 0 ? ContRes_Success : ContRes_WriteError;
}

unsigned int writeRpnData(Data& source, Data& target, unsigned int tick, unsigned int& lastTick)
{
    unsigned char b[5];
    if (!get(source, b, 5))
        return ContRes_ReadError;
    const unsigned char event[5] = {static_cast<unsigned char>((b[0] & 0x1F) != 0 ? 0xB1 : 0xB2), b[1], b[2],
                                    (b[0] & 0x40) != 0 ? b[3] : static_cast<unsigned char>(0xFF),
                                    (b[0] & 0x20) != 0 ? b[4] : static_cast<unsigned char>(0xFF)};
    return writeEvent(target, tick, lastTick, event, 5);
}

// F5: both bytes taken whole.
unsigned int writeOlderTempoData(Data& source, Data& target, unsigned int tick, unsigned int& lastTick)
{
    unsigned char b[2];
    if (!get(source, b, 2))
        return ContRes_ReadError;
    return SequenceConverter::writeTempoData(target, (static_cast<unsigned int>(b[1]) << 7) + b[0], tick,
                                             lastTick);
}

// F6: the bytes up to and including F7 become one system-exclusive event.
unsigned int writeSysExData(Data& source, Data& target, unsigned int tick, unsigned int& lastTick,
                            std::vector<unsigned char>& bytes)
{
    bytes.clear();
    unsigned char b = 0;
    do
    {
        if (!get8(source, b))
            return ContRes_ReadError;
        bytes.push_back(b);
    } while (b != 0xF7);
    const unsigned char status = 0xF0;
    unsigned int result = writeEvent(target, tick, lastTick, &status, 1);
    if (result != ContRes_Success)
        return result;
    if (target.writeVarData(static_cast<unsigned int>(bytes.size())) == 0)
        return ContRes_WriteError;
    return put(target, bytes.data(), static_cast<unsigned int>(bytes.size())) ? ContRes_Success
                                                                              : ContRes_WriteError;
}

unsigned int writePrgData(Data& source, Data& target, unsigned int tick, unsigned int& lastTick)
{
    unsigned char b[4];
    if (!get(source, b, 4))
        return ContRes_ReadError;
    if (b[0] != 0)
    {
        const unsigned char event[4] = {0xC1, b[3], b[1], b[2]};
        return writeEvent(target, tick, lastTick, event, 4);
    }
    const unsigned char event[2] = {0xC0, b[3]};
    return writeEvent(target, tick, lastTick, event, 2);
}

// FA, FB, FD, FE: a channel message of `n` data bytes copied as they are.
unsigned int writeMidiData(Data& source, Data& target, unsigned char status, unsigned int n,
                           unsigned int tick, unsigned int& lastTick)
{
    unsigned char event[3] = {status, 0, 0};
    if (!get(source, event + 1, n))
        return ContRes_ReadError;
    return writeEvent(target, tick, lastTick, event, n + 1);
}

unsigned int skip(Data& source, unsigned int n)
{
    unsigned char b[2];
    return get(source, b, n) ? ContRes_Success : ContRes_ReadError;
}

// FF FF ... FF: a block skipped whole. FF followed by anything else is a stream this system cannot read on.
unsigned int skipBlock(Data& source)
{
    unsigned char b = 0;
    if (!get8(source, b))
        return ContRes_ReadError;
    if (b != 0xFF)
        return ContRes_DoNothing;
    do
    {
        if (!get8(source, b))
            return ContRes_ReadError;
    } while (b != 0xFF);
    return ContRes_Success;
}

} // namespace event_convert
using event_convert::skip;
using event_convert::skipBlock;
using event_convert::writeMidiData;
using event_convert::writeNoteData;
using event_convert::writeOlderTempoData;
using event_convert::writePrgData;
using event_convert::writeRpnData;
using event_convert::writeSysExData;

unsigned int SequenceConverter::convertEseq(Data& source, Data& target, unsigned int* endTick)
{
    unsigned int tick = 0;
    unsigned int lastTick = 0;
    std::vector<unsigned char> sysEx;
    for (;;)
    {
        unsigned char status = 0;
        if (!get8(source, status))
            return ContRes_ReadError;
        unsigned int result = ContRes_Success;
        if (status < 0x80)
            continue;
        if (status < 0xA0)
        {
            tick += status & 0x1F;
            continue;
        }
        if (status < 0xC0)
        {
            unsigned char b = 0;
            if (!get8(source, b))
                return ContRes_ReadError;
            tick += (static_cast<unsigned int>(status & 0x1F) << 7) + (b & 0x7F);
            continue;
        }
        if (status < 0xF0)
        {
            result = writeNoteData(source, target, status, tick, lastTick);
            if (result != ContRes_Success)
                return result;
            continue;
        }
        switch (status)
        {
        case 0xF0:
        case 0xF4:
            result = skip(source, 1);
            break;
        case 0xF1:
        case 0xF2:
            result = writeEotData(target, tick, lastTick);
            if (result == ContRes_Success && endTick != nullptr)
                *endTick = tick;
            return result;
        case 0xF3:
            result = writeRpnData(source, target, tick, lastTick);
            break;
        case 0xF5:
            result = writeOlderTempoData(source, target, tick, lastTick);
            break;
        case 0xF6:
            result = writeSysExData(source, target, tick, lastTick, sysEx);
            break;
        case 0xF7:
        case 0xF8:
            break;
        case 0xF9: // measure marks: two bytes, nothing to write
            result = skip(source, 2);
            break;
        case 0xFA:
            result = writeMidiData(source, target, 0xA0, 2, tick, lastTick);
            break;
        case 0xFB:
            result = writeMidiData(source, target, 0xB0, 2, tick, lastTick);
            break;
        case 0xFC:
            result = writePrgData(source, target, tick, lastTick);
            break;
        case 0xFD:
            result = writeMidiData(source, target, 0xD0, 1, tick, lastTick);
            break;
        case 0xFE:
            result = writeMidiData(source, target, 0xE0, 2, tick, lastTick);
            break;
        default: // 0xFF
            result = skipBlock(source);
            break;
        }
        if (result != ContRes_Success)
            return result;
    }
}

} // namespace ContSrv
