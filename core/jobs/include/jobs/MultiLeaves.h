#pragma once
// The leaves the multi jobs read and write, and the checked walk of a multi record.

#include <span>
#include <vector>

#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModel.h"
#include "jobs/NodeRecord.h"

namespace CMA::MultiJobLeaf
{

// Additional model, common.
inline constexpr unsigned short CommonCurrentSelectPart = 0;
// Additional "multi" node.
inline constexpr unsigned short MultiProgramNumber = 0;
inline constexpr unsigned short MultiCurrentNumber = 1;
// Additional "dialogResult" node.
inline constexpr unsigned short DialogExecute = 0;
// Multi common: the A/D input insertion's connection, the one leaf a kept audio input keeps.
inline constexpr unsigned short CommonAdInsertionConnectType = 40;
// Multi part (8-bit) and its voice-select array.
inline constexpr unsigned short PartSwitch = 0;
inline constexpr unsigned short PartReceiveChannel = 1;
inline constexpr unsigned short PartInsertionSwitch = 54;
inline constexpr unsigned short PartBankMsb = 0;
inline constexpr unsigned short PartBankLsb = 1;
inline constexpr unsigned short PartProgram = 2;
// Audio-input part.
inline constexpr unsigned short AudioInsertionSwitch = 7;
// Arpeggio: common flag "Reflect" and "Counter", the part's "Switch", the common "Tempo" (16-bit).
inline constexpr unsigned short ArpeggioReflect = 0;
inline constexpr unsigned short ArpeggioCounter = 1;
inline constexpr unsigned short ArpeggioSwitch = 0;
inline constexpr unsigned short ArpeggioTempo = 0;

// The parts a multi record can load into the live models.
inline constexpr unsigned short PartLimit = 16;

} // namespace CMA::MultiJobLeaf

namespace CMA::MultiRecord
{

// A multi record walked from its current offset over `layout`, a run of the multi layout starting at step
// `first`. It is whole when the walk completes and every record that would be read holds exactly its
// node's image: the parts and arpeggio parts up to the models' (at most 16), the audio-input parts the
// model has. Records past those are passed over whatever their length. False, offset where it was, when
// the record is not whole. `items` get the multi layout's step numbers.
bool collect(ContSrv::Data& data, unsigned short first, std::span<const Record::Step> layout,
             MultiParameterModel& multi, ArpeggioParameterModel& arpeggio, std::vector<Record::Item>& items);

// The node a multi record item is read into, or null when it is passed over.
ModelSrv::ModelPart* nodeOf(const Record::Item& item, MultiParameterModel& multi,
                            ArpeggioParameterModel& arpeggio);

// The parts loaded of a record that says `count`.
unsigned short loadedParts(unsigned int count, MultiParameterModel& multi);

} // namespace CMA::MultiRecord
