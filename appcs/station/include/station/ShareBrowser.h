#pragma once
// Browsing the shared folders of the instrument's network.
//
// ContSrv::NetBrowser lists the hosts of the network and the shares of one host, and keeps the user
// name and password once given for a host (login entries), so that the next listing or mount of
// that host needs no new login. ContSrv::SambaBrowser is the SMB implementation: it runs the
// instrument's host-listing script and the share listing of "net" through a command runner and
// parses their output line by line.
//
// Credentials: user names and passwords stay in memory (the login store) and reach the share
// listing only through a 0600 file in the command's private directory, removed with it; they never
// appear in an argument, a trace or a file name.
//
// Threads: the station server lists hosts and shares on its save and load thread and reads the login
// entries from its request handlers; the login store is guarded by the browser's own mutex, which
// is never held while a tool runs. Failures are content result codes.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "appcs/krvappcs_export.h"
#include "contsrv/Result.h"
#include "station/CommandRunner.h"

namespace ContSrv
{

class KRVAPPCS_EXPORT NetBrowser
{
public:
    struct LoginEntry
    {
        std::string userName;
        std::string password;
    };
    // While the store's text exceeds this many bytes no new entry is added.
    static constexpr std::size_t LoginStoreLimit = 255;

    NetBrowser() = default;
    virtual ~NetBrowser();
    NetBrowser(const NetBrowser&) = delete;
    NetBrowser& operator=(const NetBrowser&) = delete;

    // The hosts of the network, then the hosts of the login entries not listed yet. Always
    // ContRes_Success: hosts that cannot be listed are simply missing.
    unsigned int getHostList(std::vector<std::string>& hosts);
    // The shares of the host. User and password both given: they are tried and, when they work,
    // stored for the host. Otherwise the host's login entry is used, and removed when it no longer
    // works. ContRes_LoginFailure for an empty host or a host without credentials.
    unsigned int getSharedDirectoryList(const std::string& host, const std::string* userName,
                                        const std::string* password, std::vector<std::string>& shares);

    // A host that has an entry keeps it; nothing is added while the store is over its limit.
    void addLoginEntry(const std::string& host, const std::string& userName, const std::string& password);
    std::optional<LoginEntry> getLoginEntry(const std::string& host) const;
    void removeLoginEntry(const std::string& host);
    // The sum of the lengths of every host, user name and password of the store.
    std::size_t getLoginEntrysByteCount() const;

    // Turns addresses into names (ipAddressToHostName), ending at the first failure; empty names
    // are skipped. The out list is cleared first.
    unsigned int makeHostList(std::vector<std::string>& hosts, const std::vector<std::string>& addresses);
    // Appends the host of every login entry that is not in the list yet.
    unsigned int addLoginedHosts(std::vector<std::string>& hosts) const;

    virtual unsigned int makeIpAddressList(std::vector<std::string>& addresses) = 0;
    virtual unsigned int ipAddressToHostName(const std::string& address, std::string& name) = 0;
    virtual unsigned int makeSharedDirectoryList(std::vector<std::string>& shares, const std::string& host,
                                                 const std::string& userName,
                                                 const std::string& password) = 0;

private:
    std::size_t byteCountLocked() const;

    // Guards loginEntries.
    mutable std::mutex m_mutex;
    std::map<std::string, LoginEntry> m_loginEntries;
};

// Line parsers of the SMB tools' output. Each takes one line (with its line feed, if it had one)
// and answers ContRes_Void to ask for the next line, or another result to stop.
struct KRVAPPCS_EXPORT MakeIpAddressListFromSambaResult
{
    std::vector<std::string>& list;
    unsigned int operator()(const std::string& line) const;
};
struct KRVAPPCS_EXPORT MakeHostNameFromSambaResult
{
    std::string& name;
    unsigned int operator()(const std::string& line) const;
};
struct KRVAPPCS_EXPORT MakeSharedDirectoryListFromSambaResult
{
    std::vector<std::string>& list;
    unsigned int operator()(const std::string& line) const;
    static bool isLogonFailure(const std::string& line);
    static unsigned int addSharedDirectoryName(std::vector<std::string>& list, const std::string& line);
};

class KRVAPPCS_EXPORT SambaBrowser : public NetBrowser
{
public:
    static constexpr const char* HostListScript = "/usr/bin/korvel/browse_smbhost.sh";
    static constexpr const char* ShareLister = "net";
    // Lines are read at most this long; the rest of a longer line is read as the next one.
    static constexpr std::size_t MaxLine = 255;

    explicit SambaBrowser(CommandRunner& runner) : m_runner(runner) {}
    ~SambaBrowser() override;

    unsigned int makeIpAddressList(std::vector<std::string>& addresses) override;
    // The name of an address is the address itself.
    unsigned int ipAddressToHostName(const std::string& address, std::string& name) override;
    // ContRes_InvalidParameter for a host that cannot be one or credentials that do not fit a line;
    // ContRes_LoginFailure for a non-zero exit status or a logon-failure line; ContRes_DoNothing
    // when the listing left no output.
    unsigned int makeSharedDirectoryList(std::vector<std::string>& shares, const std::string& host,
                                         const std::string& userName, const std::string& password) override;

    static bool getLineFromTextFile(std::string& line, CommandOutput& file);
    // Hands every line to the parser until it stops (its result) or the output ends (ContRes_Success
    // after at least one line, ContRes_DoNothing for none; ContRes_InvalidParameter when the output
    // is not open).
    template <class Parser> static unsigned int analyzeTextFile(CommandOutput& file, const Parser& parser);

private:
    CommandRunner& m_runner;
};

template <class Parser> unsigned int SambaBrowser::analyzeTextFile(CommandOutput& file, const Parser& parser)
{
    if (!file.isOpen())
        return ContRes_InvalidParameter;
    unsigned int result = ContRes_DoNothing;
    std::string line;
    while (getLineFromTextFile(line, file))
    {
        const unsigned int answer = parser(line);
        if (answer != ContRes_Void)
            return answer;
        result = ContRes_Success;
    }
    return result;
}

} // namespace ContSrv
