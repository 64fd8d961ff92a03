#pragma once
// Which host runs the plug-in, from the host context it hands to the controller: the product kind and
// version of a host that offers the extended host-application interface (DAWInfo), the host type told to the
// editor server, whether the host is a unicode host, and the host-version flag of the controller.
//
// Everything is computed anew from the context at each call; the host's interfaces obtained are released
// before returning. Any thread may call (the host's interfaces are the host's to guard).

#include <string>

#include "vst3lite/HostExtensions.h"
#include "vstapi/ServerTypes.h"

class CharacterConvert;

// The product kind and version of a host offering IHostApplicationW.
class DAWInfo
{
public:
    // Product kinds, by the first text the host's product name contains (letter case ignored).
    enum Kind : Steinberg::int32
    {
        kCubaseLE = 0,
        kCubaseAI = 1,
        kCubaseEssential = 2, // also "Cubase Elements"
        kCubaseStudio = 3,    // also "Cubase Artist"
        kCubase = 4,
        kNuendo = 5,
        kOther = 6
    };

    // Not owned, no reference taken; analysed at once when not null.
    explicit DAWInfo(Steinberg::IHostApplicationW* hostApplication);
    virtual ~DAWInfo() = default;

    // Reads the product name, the version and the text kind: the kind from the name, the numbers from the
    // version. False only for a null host application.
    bool AnalyzeDAWInfo(Steinberg::IHostApplicationW* hostApplication);
    // From the text's first digit: the numbers before the first ".", between it and the next ".", and after
    // that; a number whose text is missing stays -1, and without a "." nothing changes.
    void SetVersionInfoFromString(const CharacterConvert& text);
    // 1 when the host's version is newer, 0 when equal on the numbers compared, -1 when older; a negative
    // argument ends the comparison at that number.
    Steinberg::int32 CompareVersion(Steinberg::int32 major, Steinberg::int32 minor,
                                    Steinberg::int32 sub) const;
    // The index of the first decimal digit; -1 for a null or empty text or one without a digit.
    Steinberg::int32 GetNumberStringIndex(const char* text) const;

    Steinberg::int32 kind() const { return m_kind; }
    Steinberg::int32 major() const { return m_major; }
    Steinberg::int32 minor() const { return m_minor; }
    Steinberg::int32 sub() const { return m_sub; }

private:
    Steinberg::IHostApplicationW* m_hostApplication;
    Steinberg::int32 m_kind = kOther;
    Steinberg::int32 m_major = -1;
    Steinberg::int32 m_minor = -1;
    Steinberg::int32 m_sub = -1;
};

namespace HostIdentification
{

// 2 without a context; with IHostApplicationW 0 for the kinds 0 to 5, 1 for kind 6 named exactly
// "Standalone", else 2; with only IHostApplicationA 0; otherwise 2.
VSTHostType::HostType hostType(Steinberg::FUnknown* context);
// True when the context offers IHostApplicationW and its texts are UTF-16.
bool isUnicodeHost(Steinberg::FUnknown* context);
// The controller's host-version flag: version 6.5 or newer for a Nuendo host, 7.5 or newer for the other
// kinds above 0; `current` unchanged without IHostApplicationW or for the kinds 0 and below.
bool hostVersionFlag(Steinberg::FUnknown* context, bool current);

} // namespace HostIdentification
