#pragma once
// ContSrv::Netpath: the names of the directories on which network shares are mounted.
//
// A share's directory is named prefix "__smb" S user S password S host S share, S being the first
// upper-case letter "A" to "Z" that occurs in none of the fields. Such a name is what the user sees
// of a mounted share only through to_dispstr (prefix, host "_" share), and what the station server
// and the content server use to tell mounted shares from other directories.
//
// Credentials: a directory name is visible to every process that lists the folder, so generate
// never writes a password into it (the password field stays empty); the product keeps passwords
// elsewhere. parse still reads the field of names made before, and nothing here logs a field.
//
// Pure functions on texts; safe from any thread. Results: 0 success, -1 failure.
#include <string>

#include "contsrv/contsrv_export.h"

namespace ContSrv
{

class CONTSRV_EXPORT Netpath
{
public:
    // Appends "__smb", the separator and the fields to `out`; -1 (nothing appended) when every
    // letter A-Z occurs in the fields or a text is null. The password is not written (see above).
    static int generate(const char* user, const char* password, const char* host, const char* share,
                        std::string& out);
    // The four fields of the first "__smb" of the path; the text before it plays no part. -1 for a
    // null or empty path, no marker, or too few separators (the fields read so far are kept).
    static int parse(const char* path, std::string& user, std::string& password, std::string& host,
                     std::string& share);
    // The name to show: prefix, host "_" share (0); a path that decodes no further shows whole (0);
    // a path without the marker is copied and answers -1; a null or empty one leaves `out` and
    // answers -1.
    static int to_dispstr(const char* path, std::string& out);
    // Whether the path contains "__smb" anywhere; false for null.
    static bool is_netpath(const char* path);
};

} // namespace ContSrv
