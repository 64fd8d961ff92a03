#pragma once
// Result codes of the stream service and the names shared by its ports, models and patchers.

#include <cstddef>

#include "evtsrv/EvtResult.h"

namespace StrmSrv
{

// The stream service's own codes use the category three above the event service's; the others are the
// event service's codes themselves.
inline constexpr unsigned int StrmRes_ErrCategory = EvtSrv::EvtRes_ErrCategory + 3;
inline constexpr unsigned int StrmRes_Void = EvtSrv::EvtRes_Void;
inline constexpr unsigned int StrmRes_Success = EvtSrv::EvtRes_Success;
inline constexpr unsigned int StrmRes_UnknownError = EvtSrv::EvtRes_UnknownError;
inline constexpr unsigned int StrmRes_CanNotConnect = EvtSrv::EvtRes_CanNotConnect;
inline constexpr unsigned int StrmRes_AlreadyConnected = EvtSrv::EvtRes_AlreadyConnected;
inline constexpr unsigned int StrmRes_AlreadyDisconnected = EvtSrv::EvtRes_AlreadyDisconnected;
inline constexpr unsigned int StrmRes_DoNothing = EvtSrv::EvtRes_DoNothing;
// A group id that is in no table.
inline constexpr unsigned int StrmRes_InvalidId = 0x80000000u | (StrmRes_ErrCategory << 16) | 0;
// The message kind is filtered out.
inline constexpr unsigned int StrmRes_Filtered = 0x80000000u | (StrmRes_ErrCategory << 16) | 1;

// Stream types.
inline constexpr unsigned int StreamType_MIDI = 0;
inline constexpr unsigned int StreamType_Audio = 1;
inline constexpr unsigned int StreamType_Video = 2;

// Name tables. All but the port-kind table end with a null entry.
inline constexpr unsigned int StreamTypeNameSum = 3;
inline constexpr const char* StreamTypeNameTable[] = {"MIDI", "Audio", "Video", nullptr};
inline constexpr unsigned int PatcherPortNameSum = 3;
inline constexpr const char* PatcherPortNameTable[] = {"Port_PatcherMIDI", "Port_PatcherAudio",
                                                       "Port_PatcherVideo", nullptr};
inline constexpr unsigned int StreamModelNameSum = 3;
inline constexpr const char* StreamModelNameTable[] = {"Model_StreamMIDI", "Model_StreamAudio",
                                                       "Model_StreamVideo", nullptr};
// Index 0 source, 1 sink.
inline constexpr const char* StreamPortKindNameTable[] = {"Src", "Snk"};
// Group names, indexed by group id.
inline constexpr const char* GroupNameTable[] = {"Void",
                                                 "Sequencer_Track",
                                                 "Sequencer_Common",
                                                 "Metronome",
                                                 "Arpeggio",
                                                 "ArpeggioOut",
                                                 "Channel",
                                                 "Common",
                                                 "Part_Channel",
                                                 "Part_Common",
                                                 "Keyboard",
                                                 "Midi1_Channel",
                                                 "Midi1_Common",
                                                 "Midi2_Channel",
                                                 "Midi2_Common",
                                                 "Midi3_Channel",
                                                 "Midi3_Common",
                                                 "Midi4_Channel",
                                                 "Midi4_Common",
                                                 "Remote_Channel",
                                                 "Remote_Common",
                                                 "CtrlFunc1_Channel",
                                                 "CtrlFunc1_Common",
                                                 "CtrlFunc2_Channel",
                                                 "CtrlFunc2_Common",
                                                 "Knob_Channel",
                                                 "Knob_Common",
                                                 "Voice",
                                                 "Performance",
                                                 "Multi",
                                                 "Song",
                                                 "Pattern",
                                                 "SequencerEdit",
                                                 "Master",
                                                 "MasterZone",
                                                 "Sampling",
                                                 "KeyboardSelect",
                                                 nullptr};
inline constexpr unsigned int GroupNameSum = sizeof GroupNameTable / sizeof GroupNameTable[0] - 1;
static_assert(GroupNameSum == 37);

// The entry of a name table, or null for an index past its end.
template <std::size_t N> constexpr const char* tableName(const char* const (&table)[N], unsigned int index)
{
    return index < N ? table[index] : nullptr;
}

} // namespace StrmSrv
