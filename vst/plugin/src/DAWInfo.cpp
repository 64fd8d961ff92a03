/*
 * Identifies the host from the name and version texts it reports. A DAWInfo reads both once on
 * construction, turns them into a product kind and three version numbers, and afterwards answers
 * comparisons from those. The functions in HostIdentification build a short-lived DAWInfo from a
 * host context and reduce it to the host type and a version flag, while the text width is asked of
 * the host directly.
 */
#include "vstplugin/DAWInfo.h"

#include <cctype>
#include <cstdlib>

#include "vstplugin/CharacterConvert.h"

using Steinberg::char16;
using Steinberg::FUnknown;
using Steinberg::IHostApplicationA;
using Steinberg::IHostApplicationW;
using Steinberg::int32;
using Steinberg::IPtr;
using Steinberg::queryAs;

namespace daw_info
{

struct ProductRow
{
    const char* text;
    int32 kind;
};

// Tested in this order; the first text the name contains decides.
constexpr ProductRow kProducts[] = {
    {"Cubase Studio", DAWInfo::kCubaseStudio},
    {"Cubase Artist", DAWInfo::kCubaseStudio},
    {"Cubase Essential", DAWInfo::kCubaseEssential},
    {"Cubase Elements", DAWInfo::kCubaseEssential},
    {"Cubase AI", DAWInfo::kCubaseAI},
    {"Cubase LE", DAWInfo::kCubaseLE},
    {"Cubase", DAWInfo::kCubase},
    {"Nuendo", DAWInfo::kNuendo},
};

int32 toNumber(const std::string& text)
{
    // Reading stops at the first character that is not a digit, so "10.80" gives 10. Values
    // outside the int32 range give -1 where long is wider than 32 bits.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > 0x7FFFFFFFL || value < -0x7FFFFFFFL - 1)
        return -1;
    return static_cast<int32>(value);
}

// Whether the host's texts are UTF-16 (its text kind 0).
bool textsAreWide(IHostApplicationW* host)
{
    return host->isUnicodeApplication() == 0;
}

} // namespace daw_info
using daw_info::kProducts;
using daw_info::ProductRow;
using daw_info::textsAreWide;
using daw_info::toNumber;

DAWInfo::DAWInfo(IHostApplicationW* hostApplication) : m_hostApplication(hostApplication)
{
    if (m_hostApplication)
        AnalyzeDAWInfo(m_hostApplication);
}

bool DAWInfo::AnalyzeDAWInfo(IHostApplicationW* hostApplication)
{
    if (!hostApplication)
        return false;
    const char16* name = hostApplication->getNameW();
    const char16* version = hostApplication->getVersionW();
    // The interface declares char16 for both texts, but they may hold 8-bit characters, so the
    // width is asked once and used for both conversions.
    const bool wide = textsAreWide(hostApplication);
    if (name)
    {
        const CharacterConvert product(name, wide);
        for (const ProductRow& row : kProducts)
        {
            // "Cubase LE 5" also contains plain "Cubase", so the row for the longer name has to be
            // reached first.
            if (product.IsContainedInString(row.text, true))
            {
                m_kind = row.kind;
                break;
            }
        }
    }
    if (version)
        SetVersionInfoFromString(CharacterConvert(version, wide));
    return true;
}

void DAWInfo::SetVersionInfoFromString(const CharacterConvert& text)
{
    const std::string whole = text.getStdString();
    // Skips any leading words: "Version 6.5.1" has its first digit at index 8, leaving "6.5.1",
    // which becomes major 6, minor 5 and sub 1. Text without a digit or a dot changes nothing.
    const int32 first = GetNumberStringIndex(whole.c_str());
    if (first < 0)
        return;
    const std::string numbers = whole.substr(std::size_t(first));
    const std::size_t dot = numbers.find('.');
    if (dot == std::string::npos)
        return;
    const std::string majorText = numbers.substr(0, dot);
    const std::string rest = numbers.substr(dot + 1);
    std::string minorText;
    std::string subText;
    const std::size_t next = rest.find('.');
    if (next != std::string::npos)
    {
        minorText = rest.substr(0, next);
        subText = rest.substr(next + 1);
    }
    if (!majorText.empty())
        m_major = toNumber(majorText);
    if (!minorText.empty())
        m_minor = toNumber(minorText);
    if (!subText.empty())
        m_sub = toNumber(subText);
}

// Gives 1 when the host is newer, -1 when it is older and 0 when equal. A negative part ends the
// comparison as equal, so 7.5.20 against (7, 5, -1) gives 0, while 7.0.3 gives -1 at the minor
// number.
int32 DAWInfo::CompareVersion(int32 major, int32 minor, int32 sub) const
{
    const int32 wanted[3] = {major, minor, sub};
    const int32 held[3] = {m_major, m_minor, m_sub};
    for (int i = 0; i < 3; ++i)
    {
        if (wanted[i] < 0)
            return 0;
        if (held[i] > wanted[i])
            return 1;
        if (held[i] < wanted[i])
            return -1;
    }
    return 0;
}

int32 DAWInfo::GetNumberStringIndex(const char* text) const
{
    if (!text)
        return -1;
    for (int32 i = 0; text[i]; ++i)
    {
        // isdigit is undefined for negative values other than EOF, hence the unsigned char.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c))
            return i;
    }
    return -1;
}

namespace HostIdentification
{

// A recognised product is a DAW, and otherwise only the exact name "Standalone" marks the
// standalone host. A context that offers just the 8-bit application interface counts as a DAW
// without its name being read.
VSTHostType::HostType hostType(FUnknown* context)
{
    if (!context)
        return VSTHostType::kOtherHost;
    if (IPtr<IHostApplicationW> host = queryAs<IHostApplicationW>(context))
    {
        const DAWInfo info(host);
        if (info.kind() != DAWInfo::kOther)
            return VSTHostType::kDAWHost;
        const CharacterConvert name(host->getNameW(), textsAreWide(host));
        return name.getStdString() == "Standalone" ? VSTHostType::kStandaloneHost : VSTHostType::kOtherHost;
    }
    if (queryAs<IHostApplicationA>(context))
        return VSTHostType::kDAWHost;
    return VSTHostType::kOtherHost;
}

bool isUnicodeHost(FUnknown* context)
{
    IPtr<IHostApplicationW> host = queryAs<IHostApplicationW>(context);
    return host && textsAreWide(host);
}

// Tells whether the host is at least Nuendo 6.5 or, for the other recognised products, at least
// 7.5. When the host cannot be identified, the caller's current value is returned unchanged.
bool hostVersionFlag(FUnknown* context, bool current)
{
    IPtr<IHostApplicationW> host = queryAs<IHostApplicationW>(context);
    if (!host)
        return current;
    const DAWInfo info(host);
    if (info.kind() <= 0)
        return current;
    if (info.kind() == DAWInfo::kNuendo)
        return info.CompareVersion(6, 5, -1) >= 0;
    return info.CompareVersion(7, 5, -1) >= 0;
}

} // namespace HostIdentification
