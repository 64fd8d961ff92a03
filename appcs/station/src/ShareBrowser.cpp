/*
 * Lists the hosts of the network and the directories they share by running Samba tools and reading
 * their output line by line. NetBrowser holds the general flow and a store of logins guarded by
 * m_mutex, while SambaBrowser supplies the steps that run a ShellCommand. The output then goes
 * through analyzeTextFile with one of the function objects, which turn a line into a list entry or
 * a result code. A login that worked is remembered, so a later query for that host can leave out
 * the name and password, and its host joins the host list.
 */
#include "station/ShareBrowser.h"

#include <algorithm>

#include "station/ShellCommand.h"

namespace ContSrv
{

namespace share_browser
{

// The line without its line feed.
std::string withoutLineFeed(const std::string& line)
{
    if (!line.empty() && line.back() == '\n')
        return line.substr(0, line.size() - 1);
    return line;
}

} // namespace share_browser
using share_browser::withoutLineFeed;

NetBrowser::~NetBrowser() = default;

// Failures of the two inner steps are dropped, so the caller gets ContRes_Success even with an
// empty list. The order matters: makeHostList clears hosts, so the remembered hosts have to be
// added after it.
unsigned int NetBrowser::getHostList(std::vector<std::string>& hosts)
{
    hosts.clear();
    std::vector<std::string> addresses;
    if (makeIpAddressList(addresses) == ContRes_Success)
        (void)makeHostList(hosts, addresses);
    (void)addLoginedHosts(hosts);
    return ContRes_Success;
}

unsigned int NetBrowser::getSharedDirectoryList(const std::string& host, const std::string* userName,
                                                const std::string* password, std::vector<std::string>& shares)
{
    if (host.empty())
        return ContRes_LoginFailure;
    if (userName != nullptr && password != nullptr)
    {
        const unsigned int result = makeSharedDirectoryList(shares, host, *userName, *password);
        if (result != ContRes_Success)
            return result;
        addLoginEntry(host, *userName, *password);
        return ContRes_Success;
    }
    // Without both a name and a password, only a remembered login can answer; a host that has none
    // counts as a login failure and no tool is started.
    const std::optional<LoginEntry> entry = getLoginEntry(host);
    if (!entry)
        return ContRes_LoginFailure;
    const unsigned int result = makeSharedDirectoryList(shares, host, entry->userName, entry->password);
    if (result == ContRes_Success)
        return ContRes_Success;
    // A remembered login that no longer gives a list is forgotten whatever the failure was, so the
    // next query for this host needs explicit credentials again.
    removeLoginEntry(host);
    return result;
}

// The caller must already hold m_mutex. The mutex is not recursive, so locked code such as
// addLoginEntry has to use this method and not getLoginEntrysByteCount.
std::size_t NetBrowser::byteCountLocked() const
{
    std::size_t count = 0;
    for (const auto& [host, entry] : m_loginEntries)
        count += host.size() + entry.userName.size() + entry.password.size();
    return count;
}

void NetBrowser::addLoginEntry(const std::string& host, const std::string& userName,
                               const std::string& password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Once the stored text has passed the limit, a new login is dropped silently; the share list
    // that was just fetched still reaches the caller.
    if (byteCountLocked() > LoginStoreLimit)
        return;
    m_loginEntries.emplace(host, LoginEntry{userName, password});
}

std::optional<NetBrowser::LoginEntry> NetBrowser::getLoginEntry(const std::string& host) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_loginEntries.find(host);
    if (found == m_loginEntries.end())
        return std::nullopt;
    // Returns a copy, so the caller can go on using it after the lock is released and even after
    // removeLoginEntry has erased the original.
    return found->second;
}

void NetBrowser::removeLoginEntry(const std::string& host)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loginEntries.erase(host);
}

std::size_t NetBrowser::getLoginEntrysByteCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return byteCountLocked();
}

unsigned int NetBrowser::makeHostList(std::vector<std::string>& hosts,
                                      const std::vector<std::string>& addresses)
{
    hosts.clear();
    for (const std::string& address : addresses)
    {
        std::string name;
        const unsigned int result = ipAddressToHostName(address, name);
        // Stops at the first address that fails, with the names found so far left in hosts.
        if (result != ContRes_Success)
            return result;
        if (!name.empty())
            hosts.push_back(name);
    }
    return ContRes_Success;
}

unsigned int NetBrowser::addLoginedHosts(std::vector<std::string>& hosts) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& entry : m_loginEntries)
    {
        if (std::find(hosts.begin(), hosts.end(), entry.first) == hosts.end())
            hosts.push_back(entry.first);
    }
    return ContRes_Success;
}

// ---------------------------------------------------------------------------------------------

unsigned int MakeIpAddressListFromSambaResult::operator()(const std::string& line) const
{
    list.push_back(withoutLineFeed(line));
    return ContRes_Void;
}

unsigned int MakeHostNameFromSambaResult::operator()(const std::string& line) const
{
    if (line.find("<00>") == std::string::npos || line.size() < 2)
        return ContRes_Void;
    // The search starts at 1 because the first character is an indent and not part of the name.
    // For a tab followed by "ALPHA <00>" the blank is at 6, so five characters from position 1
    // give "ALPHA".
    const std::size_t blank = line.find(' ', 1);
    name = line.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
    return ContRes_Success;
}

bool MakeSharedDirectoryListFromSambaResult::isLogonFailure(const std::string& line)
{
    return line.find("NT_STATUS_LOGON_FAILURE") != std::string::npos;
}

unsigned int MakeSharedDirectoryListFromSambaResult::addSharedDirectoryName(std::vector<std::string>& list,
                                                                            const std::string& line)
{
    const std::string text = withoutLineFeed(line);
    // Takes only disk shares and leaves out those whose name ends in '$', the Windows mark of a
    // hidden share. The line feed has to be gone first, or the last character would not be the
    // '$'.
    if (text.compare(0, 4, "Disk") != 0 || (!text.empty() && text.back() == '$'))
        return ContRes_Void;
    // "Disk music" has its blank at 4, so "music" is listed.
    const std::size_t blank = text.find(' ');
    list.push_back(blank == std::string::npos ? text : text.substr(blank + 1));
    return ContRes_Void;
}

unsigned int MakeSharedDirectoryListFromSambaResult::operator()(const std::string& line) const
{
    if (isLogonFailure(line))
        return ContRes_LoginFailure;
    return addSharedDirectoryName(list, line);
}

// ---------------------------------------------------------------------------------------------

SambaBrowser::~SambaBrowser() = default;

bool SambaBrowser::getLineFromTextFile(std::string& line, CommandOutput& file)
{
    return file.getLine(line, MaxLine);
}

unsigned int SambaBrowser::makeIpAddressList(std::vector<std::string>& addresses)
{
    ShellCommand command(m_runner, CommandLine{HostListScript, {}, {}, false});
    CommandOutput* output = command.execute(true, false);
    if (output == nullptr)
        return ContRes_DoNothing;
    addresses.clear();
    return analyzeTextFile(*output, MakeIpAddressListFromSambaResult{addresses});
}

unsigned int SambaBrowser::ipAddressToHostName(const std::string& address, std::string& name)
{
    // No lookup is made: the address text itself serves as the host name, so the host list shows
    // addresses.
    name = address;
    return ContRes_Success;
}

unsigned int SambaBrowser::makeSharedDirectoryList(std::vector<std::string>& shares, const std::string& host,
                                                   const std::string& userName, const std::string& password)
{
    if (!CommandValue::isHost(host) || !CommandValue::isCredential(userName) ||
        !CommandValue::isCredential(password))
        return ContRes_InvalidParameter;
    // The credentials go to the tool in its authentication file, never on its command line.
    ShellCommand command(m_runner, CommandLine{ShareLister, {"share", "-l"}, {}, false});
    std::string credentials;
    if (!command.addPrivateFile("username=" + userName + "\npassword=" + password + "\n", credentials))
        return ContRes_DoNothing;
    for (const std::string& argument : {std::string("-A"), credentials, std::string("-S"), host})
        command.addArgument(argument);
    CommandOutput* output = command.execute(true, false);
    shares.clear();
    // A tool that did not start or ended with a nonzero status is reported as a login failure,
    // before its output is looked at.
    if (!command.wasStarted() || command.getCommandResult() != 0)
        return ContRes_LoginFailure;
    if (output == nullptr)
        return ContRes_DoNothing;
    // The output belongs to command, whose destructor closes it and removes the private directory,
    // so it must be read before this method returns.
    return analyzeTextFile(*output, MakeSharedDirectoryListFromSambaResult{shares});
}

} // namespace ContSrv
