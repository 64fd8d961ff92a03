#pragma once
// The plug-in's two kinds of preset file (".vstpreset"): a program reference, which names a voice of the
// instrument's preset memory by bank and program, and a user-bank voice, which carries the voice's whole data
// block. Both are VST 3 preset files: the header with the processor's class id, an empty component-state
// chunk
// ("Comp"), the controller-state chunk ("Cont") with the payload below, the meta-info chunk ("Info") when an
// XML text is given, and the chunk list.
//
// Controller-state payloads, int32 little-endian:
//   program reference (12 bytes): kind 1, bank, program
//   user-bank voice (16 + n bytes): kind 2, bank, number, n (1 to kMaxUserBankSize), then the n data bytes
//
// The checks and loads read the controller-state stream at its current position. A load that finds its kind
// but a payload cut short, or a size outside 1 to kMaxUserBankSize, fails and names the cause; it never hands
// out zero-filled or partial values. The checks leave the stream where it was.
//
// No state between calls; any thread, one caller per stream.

#include <string>
#include <vector>

#include "vst3lite/PresetFile.h"

namespace Steinberg::Vst
{

class VstR7qPreset : public PresetFile
{
public:
    static constexpr int32 kKind = 1;

    explicit VstR7qPreset(IBStream* stream) : PresetFile(stream) {}

    // A whole program-reference file; xml (xmlSize bytes, -1 up to its terminator) goes into "Info" when not
    // null.
    static bool savePreset(IBStream* stream, const FUID& classId, int32 bank, int32 program, const char* xml,
                           int32 xmlSize);
    // The payload at the stream's position; bank and program are -1 on failure. `cause`, when given, says why
    // a payload of this kind was refused (empty for a wrong kind or a null stream).
    static bool loadPreset(IBStream* stream, const FUID& classId, int32& bank, int32& program,
                           std::string* cause = nullptr);
    static bool isR7qPreset(IBStream* stream);

    bool storeComponentPresetData(int32, int32);
    bool storeEditControllerPresetData(int32 bank, int32 program);
    bool restoreEditControllerPresetData(int32& bank, int32& program, std::string* cause = nullptr);
};

class VstR7qUserBank : public PresetFile
{
public:
    static constexpr int32 kKind = 2;
    // The largest data block a user-bank voice may carry (1 MiB); a voice's block is some kilobytes.
    static constexpr int32 kMaxUserBankSize = 1 << 20;

    explicit VstR7qUserBank(IBStream* stream) : PresetFile(stream) {}

    // A whole user-bank-voice file; false at once for a size below 1 (no controller-state chunk then).
    static bool saveUserBank(IBStream* stream, const FUID& classId, int32 bank, int32 number, int32 size,
                             const void* data, const char* xml, int32 xmlSize);
    // The payload at the stream's position; bank and number are -1 after a null stream or a wrong kind.
    static bool loadUserBank(IBStream* stream, const FUID& classId, int32& bank, int32& number, int32& size,
                             std::vector<char>& data, std::string* cause = nullptr);
    static bool isR7qUserBank(IBStream* stream);

    bool storeComponentUserBankData(int32, int32, int32, const void*);
    bool storeEditControllerUserBankData(int32 bank, int32 number, int32 size, const void* data);
    bool restoreEditControllerUserBankData(int32& bank, int32& number, int32& size, std::vector<char>& data,
                                           std::string* cause = nullptr);
};

} // namespace Steinberg::Vst
