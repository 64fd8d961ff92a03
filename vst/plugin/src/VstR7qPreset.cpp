/*
 * Writes and reads two kinds of VST 3 preset: a bank and program reference, and a user-bank voice
 * stored with its data. A save goes through one stream in fixed order: header, empty
 * component-state chunk, controller-state chunk with the payload, optional meta information, chunk
 * list. Each payload opens with its class's kKind, which the loaders and the is-tests compare.
 * Loading parses neither header nor chunk list, so the caller must first place the stream at the
 * payload. A failed load fills cause when the kind matched but the rest was short or out of range.
 */
#include "vstplugin/VstR7qPreset.h"

namespace Steinberg::Vst
{

namespace preset_files
{

// The kind word at the stream's position, -1 when the stream holds fewer than 4 bytes there; the stream is
// put back where it was.
int32 peekKind(IBStream* stream)
{
    int64 here = 0;
    if (!stream || stream->tell(&here) != kResultOk)
        return -1;
    int32 kind = -1;
    IBStreamer(stream, kLittleEndian).readInt32(kind);
    // Seeking back even after a short read lets both is-tests, and then a loader, run on the same
    // stream one after another.
    stream->seek(here, IBStream::kIBSeekSet);
    return kind;
}

// Returns false so that a loader can report and fail in one statement; a null cause drops the
// text.
bool refuse(std::string* cause, std::string why)
{
    if (cause)
        *cause = std::move(why);
    return false;
}

// Header, then the empty component-state chunk.
bool beginFile(PresetFile& file, const FUID& classId)
{
    // The class ID goes into the header, so it must be set before writeHeader.
    file.setClassID(classId);
    if (!file.writeHeader())
        return false;
    PresetFile::Entry entry{};
    return file.beginChunk(entry, kComponentState) && file.endChunk(entry);
}

// The meta information when given, then the chunk list.
bool endFile(PresetFile& file, const char* xml, int32 xmlSize)
{
    if (xml && !file.writeMetaInfo(xml, xmlSize))
        return false;
    // The list records the chunks written so far, so no chunk may be added after it.
    return file.writeChunkList();
}

} // namespace preset_files

using preset_files::beginFile;
using preset_files::endFile;
using preset_files::peekKind;
using preset_files::refuse;

// --- program reference

bool VstR7qPreset::savePreset(IBStream* stream, const FUID& classId, int32 bank, int32 program,
                              const char* xml, int32 xmlSize)
{
    // The first failed step ends the save and leaves the bytes already written in the stream, so
    // the caller must discard them.
    VstR7qPreset file(stream);
    if (!beginFile(file, classId))
        return false;
    if (!file.storeEditControllerPresetData(bank, program))
        return false;
    return endFile(file, xml, xmlSize);
}

bool VstR7qPreset::storeComponentPresetData(int32, int32)
{
    Entry entry{};
    return beginChunk(entry, kComponentState) && endChunk(entry);
}

bool VstR7qPreset::storeEditControllerPresetData(int32 bank, int32 program)
{
    Entry entry{};
    if (!beginChunk(entry, kControllerState))
        return false;
    // The payload is 12 bytes, three little-endian words, and restoreEditControllerPresetData
    // reads them in this same order.
    IBStreamer streamer(getStream(), kLittleEndian);
    streamer.writeInt32(kKind);
    streamer.writeInt32(bank);
    streamer.writeInt32(program);
    return endChunk(entry);
}

bool VstR7qPreset::loadPreset(IBStream* stream, const FUID&, int32& bank, int32& program, std::string* cause)
{
    bank = -1;
    program = -1;
    if (!stream)
        return false;
    VstR7qPreset file(stream);
    return file.restoreEditControllerPresetData(bank, program, cause);
}

bool VstR7qPreset::restoreEditControllerPresetData(int32& bank, int32& program, std::string* cause)
{
    bank = -1;
    program = -1;
    if (!getStream())
        return false;
    IBStreamer streamer(getStream(), kLittleEndian);
    int32 kind = -1;
    if (!streamer.readInt32(kind) || kind != kKind)
        return false;
    // Locals keep a half-read reference from the caller: a payload cut to 8 bytes yields a bank
    // but no program, and both outputs stay -1.
    int32 readBank = -1;
    int32 readProgram = -1;
    if (!streamer.readInt32(readBank) || !streamer.readInt32(readProgram))
        return refuse(cause, "the program reference ends before its bank and program");
    bank = readBank;
    program = readProgram;
    return true;
}

bool VstR7qPreset::isR7qPreset(IBStream* stream)
{
    return peekKind(stream) == kKind;
}

// --- user-bank voice

bool VstR7qUserBank::saveUserBank(IBStream* stream, const FUID& classId, int32 bank, int32 number, int32 size,
                                  const void* data, const char* xml, int32 xmlSize)
{
    VstR7qUserBank file(stream);
    if (!beginFile(file, classId))
        return false;
    if (!file.storeEditControllerUserBankData(bank, number, size, data))
        return false;
    return endFile(file, xml, xmlSize);
}

bool VstR7qUserBank::storeComponentUserBankData(int32, int32, int32, const void*)
{
    Entry entry{};
    return beginChunk(entry, kComponentState) && endChunk(entry);
}

bool VstR7qUserBank::storeEditControllerUserBankData(int32 bank, int32 number, int32 size, const void* data)
{
    if (size <= 0 || !data)
        return false;
    Entry entry{};
    if (!beginChunk(entry, kControllerState))
        return false;
    IBStreamer streamer(getStream(), kLittleEndian);
    // Four words, 16 bytes, come before the data, so a 100-byte voice makes a 116-byte payload.
    // The size goes first because the reader needs it to know how much to take.
    streamer.writeInt32(kKind);
    streamer.writeInt32(bank);
    streamer.writeInt32(number);
    streamer.writeInt32(size);
    streamer.writeRaw(data, size);
    return endChunk(entry);
}

bool VstR7qUserBank::loadUserBank(IBStream* stream, const FUID&, int32& bank, int32& number, int32& size,
                                  std::vector<char>& data, std::string* cause)
{
    bank = -1;
    number = -1;
    if (!stream)
        return false;
    VstR7qUserBank file(stream);
    return file.restoreEditControllerUserBankData(bank, number, size, data, cause);
}

bool VstR7qUserBank::restoreEditControllerUserBankData(int32& bank, int32& number, int32& size,
                                                       std::vector<char>& data, std::string* cause)
{
    bank = -1;
    number = -1;
    if (!getStream())
        return false;
    IBStreamer streamer(getStream(), kLittleEndian);
    int32 kind = -1;
    if (!streamer.readInt32(kind) || kind != kKind)
        return false;
    int32 readBank = -1;
    int32 readNumber = -1;
    int32 readSize = 0;
    if (!streamer.readInt32(readBank) || !streamer.readInt32(readNumber) || !streamer.readInt32(readSize))
        return refuse(cause, "the user-bank voice ends before its bank, number and size");
    // These go out before the size check, so on a later refusal the caller still learns which
    // voice was meant; data changes only on success.
    bank = readBank;
    number = readNumber;
    size = readSize;
    if (readSize < 1 || readSize > kMaxUserBankSize)
        return refuse(cause, "the user-bank voice's size " + std::to_string(readSize) +
                                 " lies outside 1 to " + std::to_string(kMaxUserBankSize));
    // Nothing is made for bytes the stream does not hold.
    const int64 end = streamSize(getStream());
    const int64 at = streamer.tell();
    // With 100 bytes announced and 60 left, this refuses with "60 of 100". A negative end or
    // position skips the test, and the count from readRaw below decides.
    if (end >= 0 && at >= 0 && readSize > end - at)
        return refuse(cause, "the user-bank voice's data is cut short: " + std::to_string(end - at) + " of " +
                                 std::to_string(readSize) + " bytes");
    std::vector<char> block(static_cast<std::size_t>(readSize));
    const int32 got = streamer.readRaw(block.data(), readSize);
    if (got != readSize)
        return refuse(cause, "the user-bank voice's data is cut short: " + std::to_string(got) + " of " +
                                 std::to_string(readSize) + " bytes");
    data = std::move(block);
    return true;
}

bool VstR7qUserBank::isR7qUserBank(IBStream* stream)
{
    return peekKind(stream) == kKind;
}

} // namespace Steinberg::Vst
