// Browsing network shares: the output parsers over text fixtures, the login store and its limit,
// and the share listing's command, which carries no credential.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommandTestSupport.h"
#include "station/ShareBrowser.h"

namespace share_browser_test
{

using namespace ContSrv;
using namespace StationTest;

namespace
{

// Only lines starting with "Disk" at the first column can give a share. ADMIN$ drops out for its
// dollar sign, the indented line for its leading blank, and a bare "Disk" comes through as a share
// of that name.
const char* const ShareListing = "Enumerating shared resources (exports) on remote server:\n"
                                 "\n"
                                 "Share name   Type     Description\n"
                                 "----------   ----     -----------\n"
                                 "Disk music\n"
                                 "Disk ADMIN$\n"
                                 "IPC IPC$\n"
                                 "Printer laser\n"
                                 "Disk my samples\n"
                                 " Disk indented\n"
                                 "Disk\n";

// The parser reads from a file, so the text is first written into a private directory that lives
// until this function returns. The functor fills the local list through a reference. EXPECT is
// used because ASSERT needs a function that returns void.
std::vector<std::string> parseShares(const std::string& text, unsigned int& result)
{
    PrivateDirectory directory;
    std::string path;
    EXPECT_TRUE(directory.writeFile(text, path));
    CommandOutput output(path);
    std::vector<std::string> shares;
    result = SambaBrowser::analyzeTextFile(output, MakeSharedDirectoryListFromSambaResult{shares});
    return shares;
}

// Gives an empty string when the option is missing or is the last argument. Comparing i + 1 with
// the size also keeps an empty list from being read.
std::string argumentAfter(const std::vector<std::string>& argv, const std::string& option)
{
    for (std::size_t i = 0; i + 1 < argv.size(); ++i)
    {
        if (argv[i] == option)
            return argv[i + 1];
    }
    return {};
}

} // namespace

TEST(ShareBrowserParsers, ShareLinesNeedDiskAndNoDollarAtTheEnd)
{
    unsigned int result = 0;
    const std::vector<std::string> shares = parseShares(ShareListing, result);
    EXPECT_EQ(result, ContRes_Success);
    EXPECT_EQ(shares, (std::vector<std::string>{"music", "my samples", "Disk"}));
}

TEST(ShareBrowserParsers, ALogonFailureLineStopsTheListing)
{
    unsigned int result = 0;
    // Shares found before the failure line stay in the list, while "second" after it is never
    // reached.
    const std::vector<std::string> shares =
        parseShares("Disk first\nsession setup failed: NT_STATUS_LOGON_FAILURE\nDisk second\n", result);
    EXPECT_EQ(result, ContRes_LoginFailure);
    EXPECT_EQ(shares, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(parseShares("", result).empty());
    // Empty output is told apart from a listing that succeeded.
    EXPECT_EQ(result, ContRes_DoNothing);
}

TEST(ShareBrowserParsers, AddressesAndHostNames)
{
    PrivateDirectory directory;
    std::string path;
    // The last line has no line break and must still count.
    ASSERT_TRUE(directory.writeFile("192.168.0.2\n10.0.0.3\nlast", path));
    CommandOutput output(path);
    std::vector<std::string> addresses;
    EXPECT_EQ(SambaBrowser::analyzeTextFile(output, MakeIpAddressListFromSambaResult{addresses}),
              ContRes_Success);
    EXPECT_EQ(addresses, (std::vector<std::string>{"192.168.0.2", "10.0.0.3", "last"}));

    std::string name = "unset";
    // The parser takes one line at a time: the <00> line gives the name without its tab and
    // padding, while the <20> line is no match and returns ContRes_Void.
    EXPECT_EQ(MakeHostNameFromSambaResult{name}("\tNAS1           <00> -         B <ACTIVE>\n"),
              ContRes_Success);
    EXPECT_EQ(name, "NAS1");
    EXPECT_EQ(MakeHostNameFromSambaResult{name}("\tNAS1           <20> -\n"), ContRes_Void);
}

// The fake runner reads the private file while the command "runs", so contents and mode can be
// checked here although the file is gone by then.
TEST(SambaBrowser, ListingTheSharesCarriesTheCredentialsOnlyInAPrivateFile)
{
    FakeRunner runner;
    runner.script("net", Answer{0, "Disk music\n"});
    SambaBrowser browser(runner);
    std::vector<std::string> shares;
    const std::string user = "ann";
    // The quote, the dollar sign and the brackets must reach the file exactly as they are, with no
    // escaping.
    const std::string password = "pa\"ss$(x)";
    EXPECT_EQ(browser.getSharedDirectoryList("nas", &user, &password, shares), ContRes_Success);
    EXPECT_EQ(shares, (std::vector<std::string>{"music"}));

    const std::vector<Call> calls = runner.recorded();
    ASSERT_EQ(calls.size(), 1u);
    const std::vector<std::string>& argv = calls[0].argv;
    // The path differs from run to run, so it is taken from the recorded arguments and put back
    // into the expected list, which then fixes the order of everything else.
    const std::string credentials = argumentAfter(argv, "-A");
    EXPECT_EQ(argv, (std::vector<std::string>{"net", "share", "-l", "-A", credentials, "-S", "nas"}));
    for (const std::string& argument : argv)
        EXPECT_EQ(argument.find("pa\"ss"), std::string::npos) << argument;
    ASSERT_EQ(calls[0].privateFiles.count(credentials), 1u);
    EXPECT_EQ(calls[0].privateFiles.at(credentials).contents, "username=ann\npassword=pa\"ss$(x)\n");
    EXPECT_EQ(calls[0].privateFiles.at(credentials).mode, 0600u);
    struct stat status
    {
    };
    // A failing stat shows that the file was removed before the call returned.
    EXPECT_NE(::stat(credentials.c_str(), &status), 0) << "the credentials file must be gone";

    // The login was stored: listing again without credentials uses it.
    runner.script("net", Answer{0, "Disk music\n"});
    EXPECT_EQ(browser.getSharedDirectoryList("nas", nullptr, nullptr, shares), ContRes_Success);
    // Calls pile up in the runner, so index 1 is the second listing. Its file must hold the same
    // login although none was passed.
    EXPECT_EQ(runner.recorded().at(1).privateFiles.begin()->second.contents,
              "username=ann\npassword=pa\"ss$(x)\n");
}

TEST(SambaBrowser, AStoredLoginThatFailsIsRemoved)
{
    FakeRunner runner;
    SambaBrowser browser(runner);
    browser.addLoginEntry("nas", "ann", "old");
    // A nonzero exit status is enough to count as a failed login, even with no output.
    runner.script("net", Answer{1, ""});
    std::vector<std::string> shares;
    EXPECT_EQ(browser.getSharedDirectoryList("nas", nullptr, nullptr, shares), ContRes_LoginFailure);
    EXPECT_FALSE(browser.getLoginEntry("nas").has_value());
    // With the entry gone there is nothing to log in with, so the call fails before any command
    // starts and the runner still has one call.
    EXPECT_EQ(browser.getSharedDirectoryList("nas", nullptr, nullptr, shares), ContRes_LoginFailure);
    EXPECT_EQ(runner.recorded().size(), 1u);

    // A logon-failure line with a zero exit status counts the same.
    browser.addLoginEntry("nas", "ann", "old");
    runner.script("net", Answer{0, "NT_STATUS_LOGON_FAILURE\n"});
    EXPECT_EQ(browser.getSharedDirectoryList("nas", nullptr, nullptr, shares), ContRes_LoginFailure);
    EXPECT_FALSE(browser.getLoginEntry("nas").has_value());
}

TEST(SambaBrowser, FailedNewCredentialsAreNotStoredAndOldOnesAreKept)
{
    FakeRunner runner;
    SambaBrowser browser(runner);
    const std::string user = "bob", password = "new";
    runner.script("net", Answer{1, ""});
    std::vector<std::string> shares;
    EXPECT_EQ(browser.getSharedDirectoryList("nas", &user, &password, shares), ContRes_LoginFailure);
    EXPECT_FALSE(browser.getLoginEntry("nas").has_value());

    browser.addLoginEntry("nas", "ann", "old");
    runner.script("net", Answer{0, "Disk a\n"});
    // Credentials that work for one listing do not replace a login already stored for the host:
    // bob gets the shares, and ann's entry stays.
    EXPECT_EQ(browser.getSharedDirectoryList("nas", &user, &password, shares), ContRes_Success);
    ASSERT_TRUE(browser.getLoginEntry("nas").has_value());
    EXPECT_EQ(browser.getLoginEntry("nas")->userName, "ann");
    EXPECT_EQ(browser.getLoginEntry("nas")->password, "old");
}

TEST(SambaBrowser, NoLoginIsStoredOnceTheStoreHoldsMoreThan255Bytes)
{
    FakeRunner runner;
    SambaBrowser browser(runner);
    // An entry counts the bytes of host, user and password: 2 + 100 + 150 is 252, and the next one
    // adds 2 + 1 + 0 to reach 255. The limit is tested against the total before adding, so h3
    // still goes in and takes it to 259, and only h4 is turned away.
    browser.addLoginEntry("h1", std::string(100, 'u'), std::string(150, 'p')); // 252 bytes
    browser.addLoginEntry("h2", "u", "");                                      // 255: still room
    EXPECT_EQ(browser.getLoginEntrysByteCount(), 255u);
    browser.addLoginEntry("h3", "u", "p"); // 255 is not above the limit: stored
    EXPECT_EQ(browser.getLoginEntrysByteCount(), 259u);
    browser.addLoginEntry("h4", "u", "p");
    EXPECT_FALSE(browser.getLoginEntry("h4").has_value());
    EXPECT_EQ(browser.getLoginEntrysByteCount(), 259u);
}

TEST(SambaBrowser, HostsThatCannotBeHostsAndBrokenCredentialsAreRefusedUnrun)
{
    const std::string user = "ann", password = "pw";
    // Shell characters, a leading dash that would read as an option, a line break, quotes, a slash
    // and a blank each make the host invalid. Every host gets a fresh runner, so an empty record
    // speaks for that host alone.
    for (const std::string host : {"a;b", "$(reboot)", "`id`", "-S", "nas\nx", "\"nas\"", "a/b", "a b"})
    {
        FakeRunner runner;
        SambaBrowser browser(runner);
        std::vector<std::string> shares;
        EXPECT_EQ(browser.getSharedDirectoryList(host, &user, &password, shares), ContRes_InvalidParameter)
            << host;
        EXPECT_TRUE(runner.recorded().empty()) << host;
    }
    FakeRunner runner;
    SambaBrowser browser(runner);
    std::vector<std::string> shares;
    // The credentials file has one setting per line, so a line break inside a value would add a
    // line of its own. It is refused in the user name and in the password alike.
    const std::string twoLines = "ann\npassword=x";
    EXPECT_EQ(browser.getSharedDirectoryList("nas", &twoLines, &password, shares), ContRes_InvalidParameter);
    EXPECT_EQ(browser.getSharedDirectoryList("nas", &user, &twoLines, shares), ContRes_InvalidParameter);
    // An empty host counts as a failed login and not as an invalid parameter, and so does a valid
    // host with no credentials given or stored.
    EXPECT_EQ(browser.getSharedDirectoryList("", &user, &password, shares), ContRes_LoginFailure);
    EXPECT_EQ(browser.getSharedDirectoryList("nas", nullptr, nullptr, shares), ContRes_LoginFailure);
    // One runner served all four calls, so this covers each of them.
    EXPECT_TRUE(runner.recorded().empty());
}

TEST(SambaBrowser, HostListAddsTheStoredHostsOnce)
{
    FakeRunner runner;
    runner.script(SambaBrowser::HostListScript, Answer{0, "192.168.0.2\nnas\n"});
    SambaBrowser browser(runner);
    browser.addLoginEntry("nas", "ann", "pw");
    browser.addLoginEntry("backup", "ann", "pw");
    std::vector<std::string> hosts;
    EXPECT_EQ(browser.getHostList(hosts), ContRes_Success);
    // Hosts from the script come first and stored ones follow. "nas" is in both and appears once.
    EXPECT_EQ(hosts, (std::vector<std::string>{"192.168.0.2", "nas", "backup"}));
    ASSERT_EQ(runner.recorded().size(), 1u);
    // The path is written out here and not taken from HostListScript, so a change of that constant
    // shows up.
    EXPECT_EQ(runner.recorded()[0].argv, (std::vector<std::string>{"/usr/bin/korvel/browse_smbhost.sh"}));
    // Output lines are taken as host names, so error text must not be mixed into them.
    EXPECT_FALSE(runner.recorded()[0].line.errorsToOutput);

    // Nothing runs with the inert runner: only the stored hosts are listed.
    InertRunner inert;
    SambaBrowser quiet(inert);
    quiet.addLoginEntry("nas", "ann", "pw");
    EXPECT_EQ(quiet.getHostList(hosts), ContRes_Success);
    // The list still held three hosts from the first call, so this also shows that getHostList
    // replaces what the caller passes in.
    EXPECT_EQ(hosts, (std::vector<std::string>{"nas"}));
}

} // namespace share_browser_test
