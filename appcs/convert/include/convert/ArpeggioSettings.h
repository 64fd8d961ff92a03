#pragma once
// The arpeggio settings of an older performance or multi (the older family Brindle and its single model
// Wendle) into this model's arpeggio common node and arpeggio part nodes.
//
// The settings lie at offsets 17-51 of the performance or multi structure; the setters take a view on the
// whole structure (or at least its first ArpeggioFieldsEnd bytes) and read only there. Older values are 7-bit
// MIDI bytes: the type and tempo words are ((byte a & 127) << 7) | (byte a+1 & 127).
//
// The common setters make the current type one of the five type slots: when it equals none of them, slot 1
// (bytes 42-43) of the structure is overwritten with the current type, so the part setter, called afterwards
// with the same structure, assigns it. That is why the common setters take a writable view.
//
// Leaves are set through the nodes' own range correction; the setters report nothing. A view shorter than
// ArpeggioFieldsEnd sets nothing (the conversions check a structure's size before they make a view of it).
// One thread at a time, the thread that owns the nodes' model.
#include <span>

#include "appcs/krvappcs_export.h"
#include "cma/ArpeggioParameterModel.h"

namespace ContSrv
{

// One past the last byte of the arpeggio settings in the older structures.
inline constexpr unsigned int ArpeggioFieldsEnd = 52;

// This model's arpeggio type of an older type word given as its two 7-bit bytes, high first (the older voice
// conversion's map: presets through the conversion table, user arpeggios kept, anything else 0).
using ArpeggioTypeMap = unsigned short (*)(unsigned char high, unsigned char low);

// Which structure the arpeggio settings come from: the tempo of an older-family multi is not taken from it.
enum class ArpeggioSource
{
    BrindlePerformance,
    BrindleMulti,
    WendleMulti,
};

// "Select", "Switch", "Synchro Quantize Value" 0, the four offsets 128, and "Tempo": the word at 40, or 90
// for an older-family multi.
KRVAPPCS_EXPORT void setModelArpeggioCommon(CMA::ArpeggioParameterModel::CommonNode& common,
                                            std::span<unsigned char> structure, ArpeggioSource source);
KRVAPPCS_EXPORT void setModelPerfArpeggioCommon(CMA::ArpeggioParameterModel::CommonNode& common,
                                                std::span<unsigned char> performance);
// `wendle` is true for a multi of the older single model.
KRVAPPCS_EXPORT void setModelMultiArpeggioCommon(CMA::ArpeggioParameterModel::CommonNode& common,
                                                 std::span<unsigned char> multi, bool wendle);

// The arpeggio part node of a part that uses the arpeggio: the same values for every such part of the
// structure (performance, older multi or single-model multi alike); the five "Assign Type" leaves are
// `typeMap` of the words at 42, 44, 46, 48 and 50.
KRVAPPCS_EXPORT void setModelMultiArpeggioPart(CMA::ArpeggioParameterModel::PartNode& part,
                                               std::span<const unsigned char> structure,
                                               ArpeggioTypeMap typeMap);

} // namespace ContSrv
