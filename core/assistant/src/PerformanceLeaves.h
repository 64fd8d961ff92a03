#pragma once
// The leaves the performance jobs read and write, and what they share.

#include <memory>

#include "contsrv/Constants.h"
#include "contsrv/Data.h"
#include "evtsrv/MemoryHolder.h"
#include "jobs/JobTools.h"

namespace CMA::PerfLeaf
{

// A performance has four parts.
inline constexpr unsigned short PerformancePartSum = 4;

// Multi part (8-bit).
inline constexpr unsigned short PartVolume = 11;
inline constexpr unsigned short PartPan = 12;
inline constexpr unsigned short PartReverbSend = 14;
inline constexpr unsigned short PartChorusSend = 15;
inline constexpr unsigned short PartParamWithVoice = 18;
inline constexpr unsigned short PartSplitHiLo = 55;
// Multi common (8-bit).
inline constexpr unsigned short CommonPortamentoSwitch = 23;
inline constexpr unsigned short CommonSplitPoint = 31;
inline constexpr unsigned short CommonSplitSwitch = 32;
// Arpeggio common "Switch" (8-bit), "Tempo" (16-bit); arpeggio part "Switch", "Hold", "ARP Note Mute".
inline constexpr unsigned short ArpCommonSwitch = 0;
inline constexpr unsigned short ArpCommonTempo = 0;
inline constexpr unsigned short ArpPartSwitch = 0;
inline constexpr unsigned short ArpPartHold = 4;
inline constexpr unsigned short ArpPartNoteMute = 36;
// Voice common (8-bit).
inline constexpr unsigned short VoicePan = 5;
inline constexpr unsigned short VoiceReverbSend = 35;
inline constexpr unsigned short VoiceChorusSend = 36;

// A local buffer: capacity 992, write mode, byte-order mark 2.
inline std::unique_ptr<ContSrv::Data> newLocalBuffer()
{
    auto buffer = std::make_unique<ContSrv::Data>(ContSrv::OpenMode_Write, JobTools::LocalBlockSize);
    buffer->asHolder().setByteOrderMark(EvtSrv::MemoryHolder::ByteOrder_Little);
    return buffer;
}

// A user performance (banks 3F/40 to 3F/43, number below the bank's count): true and its content number.
bool userPerformance(unsigned char msb, unsigned char lsb, unsigned char number, unsigned int& content);

} // namespace CMA::PerfLeaf
