// Network share directory names: encoding, decoding and the name shown to the user.
#include "contsrv/Netpath.h"

#include <cstring>

namespace ContSrv
{

namespace netpath
{

constexpr const char* Marker = "__smb";
constexpr std::size_t MarkerLength = 5;

// Reads the text up to the next separator from `at`, moving `at` past it; false when none follows.
bool field(const std::string& text, char separator, std::size_t& at, std::string& out)
{
    const std::size_t end = text.find(separator, at);
    if (end == std::string::npos)
        return false;
    out = text.substr(at, end - at);
    at = end + 1;
    return true;
}

} // namespace netpath
using netpath::field;
using netpath::Marker;
using netpath::MarkerLength;

int Netpath::generate(const char* user, const char* password, const char* host, const char* share,
                      std::string& out)
{
    if (user == nullptr || password == nullptr || host == nullptr || share == nullptr)
        return -1;
    // The password never goes into a name that any lister of the folder can read.
    const std::string fields[] = {user, host, share};
    for (char separator = 'A'; separator <= 'Z'; ++separator)
    {
        bool used = false;
        for (const std::string& text : fields)
            used = used || text.find(separator) != std::string::npos;
        if (used)
            continue;
        out += Marker;
        out += separator;
        out += fields[0];
        out += separator;
        out += separator; // the empty password field
        out += fields[1];
        out += separator;
        out += fields[2];
        return 0;
    }
    return -1;
}

int Netpath::parse(const char* path, std::string& user, std::string& password, std::string& host,
                   std::string& share)
{
    if (path == nullptr || *path == '\0')
        return -1;
    const std::string text(path);
    const std::size_t marker = text.find(Marker);
    if (marker == std::string::npos || marker + MarkerLength >= text.size())
        return -1;
    const char separator = text[marker + MarkerLength];
    std::size_t at = marker + MarkerLength + 1;
    if (!field(text, separator, at, user) || !field(text, separator, at, password) ||
        !field(text, separator, at, host))
        return -1;
    share = text.substr(at);
    return 0;
}

int Netpath::to_dispstr(const char* path, std::string& out)
{
    if (path == nullptr || *path == '\0')
        return -1;
    const std::string text(path);
    const std::size_t marker = text.find(Marker);
    if (marker == std::string::npos)
    {
        out = text;
        return -1;
    }
    std::string user, password, host, share;
    if (parse(path + marker, user, password, host, share) == 0)
        out += text.substr(0, marker) + host + "_" + share;
    else
        out = text;
    return 0;
}

bool Netpath::is_netpath(const char* path)
{
    return path != nullptr && std::strstr(path, Marker) != nullptr;
}

} // namespace ContSrv
