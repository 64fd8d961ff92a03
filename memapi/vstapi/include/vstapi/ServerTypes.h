#pragma once
// Types passed between the plug-in, the editor server and the memory API: status codes of the server, the
// host type, voice banks, the host port lists and the byte blocks and voice list the server hands out.
//
// Header only and free of Qt, so that the plug-in, which links no editor library, includes it as well as the
// server and the memory API.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The server's COM-style status codes: 0 for success, 0x80000008 for failure.
namespace VstServerStatus
{
inline constexpr std::int32_t kOk = 0;
inline constexpr std::int32_t kFailed = static_cast<std::int32_t>(0x80000008u);
} // namespace VstServerStatus

// Which host runs the plug-in, as the plug-in tells the server.
namespace VSTHostType
{
enum HostType : std::int32_t
{
    // A host of the recognised DAW family, or one that offers only the 8-bit host-application interface.
    kDAWHost = 0,
    // The standalone program.
    kStandaloneHost = 1,
    // Any other host; the server's value until the plug-in sets one.
    kOtherHost = 2
};
} // namespace VSTHostType

// The instrument's voice banks, as the memory API numbers them; passed as a 32-bit integer. The user banks
// are 8 to 11 and 15.
namespace VoiceBank
{
enum Bank : std::int32_t
{
    kNormalPreset1 = 0,
    kNormalPreset2,
    kNormalPreset3,
    kNormalPreset4,
    kNormalPreset5,
    kNormalPreset6,
    kNormalPreset7,
    kNormalPreset8,
    kNormalUser1 = 8,
    kNormalUser2,
    kNormalUser3,
    kNormalUser4,
    kNormalGM = 12,
    kDrumGM = 13,
    kDrumPreset = 14,
    kDrumUser = 15,
    kMixing = 16
};
} // namespace VoiceBank

// A host audio port offered to the editor: its display name and its id, both 8-bit texts.
namespace VSTiAudioPort
{
struct AudioPortInfo
{
    std::string name;
    std::string id;
};
} // namespace VSTiAudioPort

// A host MIDI output port offered to the editor, with the same two texts.
namespace VSTiMidiPort
{
struct MidiOutPortInfo
{
    std::string name;
    std::string id;
};
} // namespace VSTiMidiPort

// A block of bytes the server hands out (the saved state, a voice's data); it stays the server's and is valid
// until the next call of the same kind.
using VstByteBlock = std::vector<std::uint8_t>;

// The voice list: bank number to voice number to the voice's 8-bit text.
using VstVoiceList = std::map<std::uint32_t, std::map<std::uint32_t, std::string>>;
