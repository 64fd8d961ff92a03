// The storage client: file-manager requests to the content server and the notices it sends back.
#include "contsrv/Storage.h"

#include "contsrv/Constants.h"
#include "contsrv/PayloadText.h"
#include "contsrv/Result.h"
#include "evtsrv/MemoryHolder.h"

namespace ContSrv
{

namespace storage_storage
{

// Initial room for the holder that each request below builds. After a synchronous send the answer
// is read from that same holder, so nothing from the request should be needed from it once it has
// been sent.
constexpr unsigned int RequestRoom = 256;

// The four numbers are compared one by one, so nothing here depends on their being consecutive.
// loadContent uses this for both ends of a load.
bool isWholeNormalBank(unsigned int number)
{
    return number == ContentNumber_Bank1 || number == ContentNumber_Bank2 || number == ContentNumber_Bank3 ||
           number == ContentNumber_Bank4;
}

// Replaces every "//" by "/".
void collapseSlashes(std::string& path)
{
    // The search restarts from the beginning after each erase, so longer runs shrink step by step:
    // "a///b" becomes "a//b", then "a/b". Each pass removes one character, so the loop ends.
    for (std::size_t at = path.find("//"); at != std::string::npos; at = path.find("//"))
        path.erase(at, 1);
}

bool endsWith(const std::string& text, const std::string& end)
{
    // The size test has to come first. With a text shorter than the ending, the subtraction would
    // wrap round and compare would throw.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Notices that carry only the operation's result.
struct FinishNotice
{
    unsigned int type;
    // Member function called on the receiving Storage object, with the single word read from the
    // payload as its argument.
    void (Storage::*hook)(std::uint32_t);
};

// receiveMain searches this table for types that have no case of their own. A further notice that
// carries just a result needs a row here and a hook, but no new case.
const FinishNotice kFinishNotices[] = {
    {EvtTyp_FinishStorageDeviceFormat, &Storage::finishStorageDeviceFormat},
    {EvtTyp_FinishRemoveDirectory, &Storage::finishRemoveDirectory},
    {EvtTyp_FinishReflectNetwork, &Storage::finishNetworkSetup},
    {EvtTyp_FinishMountSharedDirectory, &Storage::finishMountSharedDirectory},
    {EvtTyp_FinishUnmountSharedDirectory, &Storage::finishUnmountSharedDirectory},
    {EvtTyp_FinishCopyProject, &Storage::finishCopyProject},
};

} // namespace storage_storage
using storage_storage::collapseSlashes;
using storage_storage::endsWith;
using storage_storage::FinishNotice;
using storage_storage::isWholeNormalBank;
using storage_storage::kFinishNotices;
using storage_storage::RequestRoom;

Storage::Storage(EvtSrv::EventPortManager* manager, bool restrict, const char* portName)
    : Interface(manager, portName), restrictToStorage(restrict)
{
    // Without a model the start directory is not asked for and both directory members keep their
    // initial values. If storageRoot is empty, a restricted object refuses every path in
    // convertPath.
    if (model == nullptr)
        return;
    (void)getStorageDirectory(currentDirectory);
    // The root is taken once from the start directory. changeDirectory later moves
    // currentDirectory but leaves the root alone, so the confinement does not move with it.
    storageRoot = currentDirectory;
    // convertPath produces paths without a trailing slash and compares them with the root, so the
    // root must have the same form: "/s/" is kept as "/s".
    if (!storageRoot.empty() && storageRoot.back() == '/')
        storageRoot.pop_back();
}

Storage::~Storage() = default;

// ---------------------------------------------------------------------------------------------
// Notices

unsigned int Storage::receiveMain(const char*, unsigned int type, EvtSrv::MemoryHolder* payload,
                                  EvtSrv::MemoryHolder*)
{
    // Payload fields are consumed in the order they are read, so the reads in each case must
    // follow the sender's layout. A type that matches neither a case nor the table is ignored and
    // still answered with success.
    switch (type)
    {
    case EvtTyp_ChangedStorageDevice:
        changedStorageDevice();
        break;
    case EvtTyp_ProgressLoad:
    {
        // The payload holds number before result, while progressLoad takes result before number.
        // Reading into named locals fixes the order; reads placed directly in the argument list
        // would run in an unspecified order.
        const std::uint32_t id = readWord(payload);
        const std::uint32_t progress = readWord(payload);
        const std::uint32_t number = readWord(payload);
        const std::uint32_t result = readWord(payload);
        progressLoad(id, progress, result, number);
        break;
    }
    case EvtTyp_ProgressSave:
    {
        const std::uint32_t id = readWord(payload);
        const std::uint32_t progress = readWord(payload);
        // Just one read is left in the argument list, and the two before it are already complete,
        // so the order is still fixed.
        progressSave(id, progress, readWord(payload));
        break;
    }
    case EvtTyp_ReceiveHostList:
    case EvtTyp_ReceiveSharedDirectoryList:
    {
        std::vector<std::string> list;
        // A list that fails to decode is dropped whole, so the hook never sees a partial one. The
        // list precedes the result in the payload and must be decoded first.
        if (payload != nullptr && !ContSrv::decodeStringList(*payload, list))
            list.clear();
        const std::uint32_t result = readWord(payload);
        if (type == EvtTyp_ReceiveHostList)
            receiveHostList(list, result);
        else
            receiveSharedDirectoryList(list, result);
        break;
    }
    default:
        for (const FinishNotice& notice : kFinishNotices)
        {
            // The payload is read only once a row matches, so an unknown type leaves it untouched.
            if (notice.type == type)
            {
                (this->*notice.hook)(readWord(payload));
                // Leaves the table loop only; the break after the loop ends the switch.
                break;
            }
        }
        break;
    }
    return EvtSrv::EvtRes_Success;
}

// The hooks from here to finishCopyProject do nothing, so a notice that reaches these bodies
// changes no state in this object.
void Storage::changedStorageDevice() {}
// The arguments are id, progress, result and number, in that order.
void Storage::progressLoad(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void Storage::progressSave(std::uint32_t, std::uint32_t, std::uint32_t) {}
void Storage::receiveHostList(const std::vector<std::string>&, std::uint32_t) {}
void Storage::receiveSharedDirectoryList(const std::vector<std::string>&, std::uint32_t) {}
void Storage::finishStorageDeviceFormat(std::uint32_t) {}
void Storage::finishRemoveDirectory(std::uint32_t) {}
void Storage::finishNetworkSetup(std::uint32_t) {}
void Storage::finishMountSharedDirectory(std::uint32_t) {}
void Storage::finishUnmountSharedDirectory(std::uint32_t) {}
void Storage::finishCopyProject(std::uint32_t) {}

// ---------------------------------------------------------------------------------------------
// Sending

unsigned int Storage::sendTwoPaths(unsigned int type, const char* from, const char* to, bool sync)
{
    // Both paths go into one holder, source first. If either cannot be converted, its error is
    // returned and nothing is sent.
    EvtSrv::MemoryHolder holder(RequestRoom);
    unsigned int result = encodePath(holder, from);
    if (result == ContRes_Success)
        result = encodePath(holder, to);
    if (result != ContRes_Success)
        return result;
    // With sync set, the caller gets the server's result directly. Otherwise the return value
    // concerns the sending, and the outcome has to come later, as it does for copyProject through
    // finishCopyProject.
    return sync ? sendSyncForResult(type, holder) : sendAsync(type, holder);
}

unsigned int Storage::encodePath(EvtSrv::MemoryHolder& holder, const char* path, std::string* converted) const
{
    std::string absolute;
    // Conversion runs into a local string before anything is written, so a refused path leaves
    // both the holder and the caller's string unchanged.
    const unsigned int result = convertPath(path, absolute);
    if (result != ContRes_Success)
        return result;
    encodeText(holder, absolute);
    // The string is moved out only after encodeText has used it; the other order would encode a
    // moved-from string.
    if (converted != nullptr)
        *converted = std::move(absolute);
    return ContRes_Success;
}

unsigned int Storage::sendForProject(unsigned int type, unsigned int id)
{
    // Shared guard for closing and cancelling: the void id is refused here and no request goes
    // out.
    if (id == ProjectId_Void)
        return ContRes_InvalidParameter;
    EvtSrv::MemoryHolder holder(RequestRoom);
    holder.writeU32(id);
    return sendSyncForResult(type, holder);
}

unsigned int Storage::sendForRequest(unsigned int type, EvtSrv::MemoryHolder& holder, unsigned int& id)
{
    // Two levels of failure are kept apart: this status tells whether the exchange worked, while
    // the first word of the answer tells whether the server accepted the request.
    const unsigned int sent = sendSync(type, holder);
    if (sent != ContRes_Success)
        return sent;
    std::uint32_t answered = ContRes_UnknownError, request = 0xFFFFFFFF;
    // The result word comes before the request id. If either is missing, id keeps the value the
    // caller gave it, which the load and save methods preset to 0xFFFFFFFF.
    if (!holder.readU32(answered) || !holder.readU32(request))
        return ContRes_UnknownError;
    id = request;
    return answered;
}

// ---------------------------------------------------------------------------------------------
// Network shares

unsigned int Storage::requestHostList()
{
    EvtSrv::MemoryHolder holder(RequestRoom);
    // The return value covers the request only. The hosts arrive later as EvtTyp_ReceiveHostList,
    // which receiveMain passes to receiveHostList.
    return sendSync(EvtTyp_RequestHostList, holder);
}

unsigned int Storage::requestSharedDirectoryList(const char* host, const char* user, const char* password)
{
    if (host == nullptr || user == nullptr || password == nullptr)
        return ContRes_InvalidParameter;
    EvtSrv::MemoryHolder holder(RequestRoom);
    // The texts are written in the order of the braces, which is the field order of the request.
    // The list itself comes back through receiveSharedDirectoryList.
    for (const char* text : {host, user, password})
        encodeText(holder, text);
    return sendSync(EvtTyp_RequestSharedDirectoryList, holder);
}

unsigned int Storage::mountSharedDirectory(const char* host, const char* share, const char* user,
                                           const char* password)
{
    if (host == nullptr || share == nullptr || user == nullptr || password == nullptr)
        return ContRes_InvalidParameter;
    EvtSrv::MemoryHolder holder(RequestRoom);
    // The share name sits between host and user, unlike in the directory list request, so the two
    // layouts are not interchangeable.
    for (const char* text : {host, share, user, password})
        encodeText(holder, text);
    // Does not wait for the mount; its result is delivered to finishMountSharedDirectory.
    return sendAsync(EvtTyp_MountSharedDirectory, holder);
}

unsigned int Storage::remountSharedDirectory(const char* name)
{
    if (name == nullptr)
        return ContRes_InvalidParameter;
    EvtSrv::MemoryHolder holder(RequestRoom);
    encodeText(holder, name);
    // Unlike the first mount, a remount waits and returns the server's result to the caller.
    return sendSyncForResult(EvtTyp_RemountSharedDirectory, holder);
}

unsigned int Storage::remountAllSharedDirectory()
{
    EvtSrv::MemoryHolder holder(RequestRoom);
    return sendSyncForResult(EvtTyp_RemountAllSharedDirectory, holder);
}

unsigned int Storage::unmountSharedDirectory(const char* host, const char* share)
{
    if (host == nullptr || share == nullptr)
        return ContRes_InvalidParameter;
    EvtSrv::MemoryHolder holder(RequestRoom);
    encodeText(holder, host);
    encodeText(holder, share);
    // The outcome reaches finishUnmountSharedDirectory, whereas unmountAllSharedDirectory waits
    // for its result.
    return sendAsync(EvtTyp_UnmountSharedDirectory, holder);
}

unsigned int Storage::unmountAllSharedDirectory()
{
    EvtSrv::MemoryHolder holder(RequestRoom);
    return sendSyncForResult(EvtTyp_UnmountAllSharedDirectory, holder);
}

// ---------------------------------------------------------------------------------------------
// Devices

unsigned int Storage::requestStorageDeviceList(std::vector<std::string>& list)
{
    EvtSrv::MemoryHolder holder(RequestRoom);
    const unsigned int sent = sendSync(EvtTyp_RequestStorageDeviceList, holder);
    if (sent != ContRes_Success)
        return sent;
    std::vector<std::string> names;
    // Names are decoded into a separate vector, so a failed decode adds nothing to the caller's
    // list. Entries are appended, so a caller that wants a fresh list must clear it first.
    if (ContSrv::decodeStringList(holder, names))
        list.insert(list.end(), names.begin(), names.end());
    return sent;
}

unsigned int Storage::getStorageDeviceCapacity(const char* device, std::uint32_t& capacity,
                                               std::uint32_t& used)
{
    if (device == nullptr)
        return ContRes_InvalidParameter;
    EvtSrv::MemoryHolder holder(RequestRoom);
    encodeText(holder, device);
    const unsigned int sent = sendSync(EvtTyp_GetStorageDeviceCapacity, holder);
    if (sent != ContRes_Success)
        return sent;
    std::uint32_t result = ContRes_UnknownError;
    // The answer holds result, capacity and used, in that order, and reading stops at the first
    // missing word. capacity may then already have changed, so both outputs should be used only
    // when ContRes_Success is returned.
    if (!holder.readU32(result) || !holder.readU32(capacity) || !holder.readU32(used))
        return ContRes_UnknownError;
    return result;
}

unsigned int Storage::formatStorageDevice(const char* device, const char* label, const char* third)
{
    if (device == nullptr || label == nullptr || third == nullptr)
        return ContRes_InvalidParameter;
    EvtSrv::MemoryHolder holder(RequestRoom);
    for (const char* text : {device, label, third})
        encodeText(holder, text);
    return sendSyncForResult(EvtTyp_FormatStorageDevice, holder);
}

// ---------------------------------------------------------------------------------------------
// Directories

unsigned int Storage::convertPath(const char* path, std::string& out) const
{
    if (path == nullptr)
        return ContRes_IllegalFileName;
    // A relative path is simply appended, which relies on currentDirectory ending in a slash. For
    // example, "/s/p/" and "../q//r/" give "/s/p/../q//r/", which finally becomes "/s/q/r".
    out = path[0] == '/' ? std::string(path) : currentDirectory + path;
    collapseSlashes(out);
    for (;;)
    {
        const std::size_t up = out.find("/../");
        // At position 0 there is no parent to remove, and going on would find the same match for
        // ever. The test also keeps up - 1 below from wrapping round.
        if (up == std::string::npos || up == 0)
            break;
        const std::size_t before = out.rfind('/', up - 1);
        if (before == std::string::npos)
            break;
        // Removes the parent's name together with the "/.." after it and keeps the following
        // slash. In "/s/p/../q", up is 4 and before is 2, so five characters go and "/s/q"
        // remains.
        out.erase(before, up + 3 - before);
    }
    // A final "/.." has no slash after it, so the loop above cannot match it. "/s/p/.." is cut at
    // position 2 and becomes "/s".
    if (out.size() >= 3 && endsWith(out, "/.."))
    {
        // For a text of exactly three characters, size() - 4 would wrap round, so that case is
        // treated as having no parent.
        const std::size_t before = out.size() > 3 ? out.rfind('/', out.size() - 4) : std::string::npos;
        if (before != std::string::npos)
            out.erase(before);
    }
    for (;;)
    {
        const std::size_t here = out.find("/./");
        if (here == std::string::npos || here == 0)
            break;
        // Removes the slash and the dot and keeps the second slash: "/a/./b" becomes "/a/b".
        out.erase(here, 2);
    }
    if (out.size() >= 2 && endsWith(out, "/."))
        out.erase(out.size() - 2);
    // Results carry no trailing slash, which the comparison with storageRoot depends on.
    // changeDirectory adds the slash again for its own use.
    if (!out.empty() && out.back() == '/')
        out.pop_back();
    if (!restrictToStorage)
        return ContRes_Success;
    // Confined: the root itself or below it, and nothing left that climbs back out.
    const bool inside = out == storageRoot || (out.size() > storageRoot.size() &&
                                               out.compare(0, storageRoot.size(), storageRoot) == 0 &&
                                               out[storageRoot.size()] == '/');
    // The added slash lets one search also catch a dot component at the very end: "/s/.." is
    // tested as "/s/../".
    const std::string framed = out + "/";
    const bool climbs = framed.find("/../") != std::string::npos || framed.find("/./") != std::string::npos;
    // The slash required after the root separates "/s/p", which passes for root "/s", from "/sx",
    // which does not. An empty root has to be refused explicitly, because every path starting with
    // a slash would count as inside it. out is filled even on refusal, so callers must look at the
    // result first.
    return inside && !climbs && !storageRoot.empty() ? ContRes_Success : ContRes_IllegalFileName;
}

unsigned int Storage::changeDirectory(const char* path)
{
    if (path == nullptr)
        return ContRes_IllegalFileName;
    // The current directory needs no check by the server, so this returns without a request.
    if (std::string(path) == ".")
        return ContRes_Success;
    EvtSrv::MemoryHolder holder(RequestRoom);
    std::string converted;
    const unsigned int result = encodePath(holder, path, &converted);
    if (result != ContRes_Success)
        return result;
    const unsigned int checked = sendSyncForResult(EvtTyp_CheckDirectory, holder);
    // The directory changes only after the server has confirmed it, so a failed change leaves
    // relative paths working as before. The slash is required by convertPath: "/s/p/" plus "q"
    // gives "/s/p/q".
    if (checked == ContRes_Success)
        currentDirectory = converted + "/";
    return checked;
}

unsigned int Storage::getFileList(std::vector<_FileListElement>& list, const char* path)
{
    EvtSrv::MemoryHolder holder(RequestRoom);
    // A null path means the current directory here, while the other path methods refuse null. It
    // goes through convertPath too, so the confinement check still applies.
    const unsigned int result = encodePath(holder, path != nullptr ? path : currentDirectory.c_str());
    if (result != ContRes_Success)
        return result;
    const unsigned int sent = sendSync(EvtTyp_RequestFileList, holder);
    if (sent != ContRes_Success)
        return sent;
    for (;;)
    {
        _FileListElement element;
        std::uint32_t mode = 0, size = 0;
        // A zero kind marks the end of the list; running out of data ends it as well.
        if (!holder.readU32(element.kind) || element.kind == 0)
            break;
        // An element cut off in the middle ends the loop before push_back, so only completely read
        // entries are appended to the caller's list.
        if (!decodeText(holder, element.name) || !holder.readU32(mode) || !holder.readU32(element.userId) ||
            !holder.readU32(element.groupId) || !holder.readU32(size))
            break;
        // Mode and size travel as 32-bit words, so they are read into locals and then converted to
        // the narrower or signed field types.
        element.mode = static_cast<std::uint16_t>(mode);
        element.size = static_cast<std::int32_t>(size);
        list.push_back(std::move(element));
    }
    return sent;
}

unsigned int Storage::makeDirectory(const char* path, std::uint16_t mode)
{
    // These names are tested before conversion, because afterwards "." would already have turned
    // into the path of the current directory.
    if (path == nullptr || std::string(path) == "." || std::string(path) == "..")
        return ContRes_IllegalFileName;
    EvtSrv::MemoryHolder holder(RequestRoom);
    const unsigned int result = encodePath(holder, path);
    if (result != ContRes_Success)
        return result;
    // The mode follows the path and is widened to a full 32-bit word.
    holder.writeU32(mode);
    return sendSyncForResult(EvtTyp_MakeDirectory, holder);
}

unsigned int Storage::removeDirectory(const char* path)
{
    // "." would convert to the current directory itself, so it is refused before a removal request
    // can be built.
    if (path == nullptr || std::string(path) == ".")
        return ContRes_IllegalFileName;
    EvtSrv::MemoryHolder holder(RequestRoom);
    const unsigned int result = encodePath(holder, path);
    if (result != ContRes_Success)
        return result;
    // Returns without waiting for the removal; finishRemoveDirectory receives its result.
    return sendAsync(EvtTyp_RemoveDirectory, holder);
}

unsigned int Storage::renameDirectory(const char* from, const char* to)
{
    return sendTwoPaths(EvtTyp_RenameDirectory, from, to, true);
}

unsigned int Storage::removeProject(const char* path)
{
    EvtSrv::MemoryHolder holder(RequestRoom);
    // No null test is needed here, since convertPath answers a null path with
    // ContRes_IllegalFileName.
    const unsigned int result = encodePath(holder, path);
    if (result != ContRes_Success)
        return result;
    return sendAsync(EvtTyp_RemoveProject, holder);
}

unsigned int Storage::renameProject(const char* from, const char* to)
{
    return sendTwoPaths(EvtTyp_RenameProject, from, to, true);
}

unsigned int Storage::copyProject(const char* from, const char* to)
{
    // Copying is the one two-path request sent without waiting; renames return the server's result
    // directly.
    return sendTwoPaths(EvtTyp_CopyProject, from, to, false);
}

// ---------------------------------------------------------------------------------------------
// Projects, loads and saves

unsigned int Storage::openProject(const char* path)
{
    unsigned int id = ProjectId_Void;
    // Folds every failure into ProjectId_Void. Callers that need the reason have to use the
    // overload that returns the result.
    return openProject(path, id) == ContRes_Success ? id : ProjectId_Void;
}

unsigned int Storage::openProject(const char* path, unsigned int& id)
{
    if (path == nullptr)
    {
        id = ProjectId_Void;
        return ContRes_IllegalFileName;
    }
    EvtSrv::MemoryHolder holder(RequestRoom);
    const unsigned int result = encodePath(holder, path);
    if (result != ContRes_Success)
        return result;
    const unsigned int answered = sendSyncForResult(EvtTyp_OpenProject, holder);
    std::uint32_t project = ProjectId_Void;
    // The project id is read from the holder only after a successful answer. In all other cases,
    // including a missing id, the caller gets ProjectId_Void.
    if (answered != ContRes_Success || !holder.readU32(project))
        project = ProjectId_Void;
    id = project;
    return answered;
}

unsigned int Storage::requestContentsList(unsigned int id, unsigned int type,
                                          std::vector<_ContentListElement>& list)
{
    if (id == ProjectId_Void)
        return ContRes_InvalidParameter;
    EvtSrv::MemoryHolder holder(RequestRoom);
    holder.writeU32(id);
    holder.writeU32(type);
    const unsigned int sent = sendSync(EvtTyp_RequestContentsList, holder);
    if (sent != ContRes_Success)
        return sent;
    for (;;)
    {
        _ContentListElement element;
        // ContentNumber_Void closes the list, as a zero kind does in getFileList.
        if (!holder.readU32(element.number) || element.number == ContentNumber_Void)
            break;
        // User and group ids are 16-bit values here but 32-bit in getFileList. Reading the wrong
        // width would shift every field after them.
        if (!decodeText(holder, element.name) || !holder.readU16(element.userId) ||
            !holder.readU16(element.groupId) || !holder.readU32(element.size))
            break;
        list.push_back(std::move(element));
    }
    return sent;
}

unsigned int Storage::loadContent(unsigned int id, unsigned int loadType, unsigned int source,
                                  unsigned int destination)
{
    if (id == ProjectId_Void)
        return ContRes_InvalidParameter;
    // Whole sets pair only with sets of their own kind.
    const bool paired = source == ContentNumber_All        ? destination == ContentNumber_All
                        : isWholeNormalBank(source)        ? isWholeNormalBank(destination)
                        : source == ContentNumber_BankDrum ? destination == ContentNumber_BankDrum
                                                           : true;
    // The rule is decided by the source: Bank1 to Bank3 passes, Bank1 to BankDrum is refused. A
    // source outside these sets is not limited here.
    if (!paired)
        return ContRes_InvalidParameter;
    EvtSrv::MemoryHolder holder(RequestRoom);
    for (std::uint32_t item : {id, loadType, source, destination})
        holder.writeU32(item);
    return sendSyncForResult(EvtTyp_LoadContent, holder);
}

unsigned int Storage::cancelLoadContent(unsigned int id)
{
    return sendForProject(EvtTyp_CancelLoad, id);
}

unsigned int Storage::closeProject(unsigned int id)
{
    return sendForProject(EvtTyp_CloseProject, id);
}

unsigned int Storage::loadGenericFormat(const char* path, unsigned int loadType, unsigned int& id,
                                        unsigned int a, unsigned int b, unsigned int c)
{
    // Set before the checks, so every early return leaves a recognisable value instead of an older
    // request's id.
    id = 0xFFFFFFFF;
    if (path == nullptr)
        return ContRes_IllegalFileName;
    // Only these four load types are accepted, a different set from the one saveGenericFormat
    // allows.
    if (loadType != 7 && loadType != 8 && loadType != 12 && loadType != 13)
        return ContRes_InvalidParameter;
    EvtSrv::MemoryHolder holder(RequestRoom);
    const unsigned int result = encodePath(holder, path);
    if (result != ContRes_Success)
        return result;
    // The numbers must follow the path already in the holder, with the load type first.
    for (std::uint32_t item : {loadType, a, b, c})
        holder.writeU32(item);
    return sendForRequest(EvtTyp_LoadGenericFormat, holder, id);
}

unsigned int Storage::loadFactoryData(unsigned int loadType)
{
    EvtSrv::MemoryHolder holder(RequestRoom);
    holder.writeU32(loadType);
    // Sent without waiting, whereas loadDemoData below returns the server's result.
    return sendAsync(EvtTyp_LoadFactoryData, holder);
}

unsigned int Storage::loadDemoData(unsigned int loadType)
{
    EvtSrv::MemoryHolder holder(RequestRoom);
    holder.writeU32(loadType);
    return sendSyncForResult(EvtTyp_LoadDemoData, holder);
}

unsigned int Storage::saveContent(const char* path, unsigned int saveType, unsigned int& id)
{
    id = 0xFFFFFFFF;
    EvtSrv::MemoryHolder holder(RequestRoom);
    // Every conversion failure, a null path included, is reported as an illegal file name.
    if (encodePath(holder, path) != ContRes_Success)
        return ContRes_IllegalFileName;
    holder.writeU32(saveType);
    return sendForRequest(EvtTyp_SaveContent, holder, id);
}

unsigned int Storage::cancelSaveContent(unsigned int id)
{
    return sendForProject(EvtTyp_CancelSave, id);
}

unsigned int Storage::saveGenericFormat(const char* path, unsigned int saveType, unsigned int& id,
                                        unsigned int a, unsigned int b)
{
    id = 0xFFFFFFFF;
    if (path == nullptr)
        return ContRes_IllegalFileName;
    // Accepts 7 to 10 inclusive; 6 and 11 are refused before anything is encoded.
    if (saveType < 7 || saveType > 10)
        return ContRes_InvalidParameter;
    EvtSrv::MemoryHolder holder(RequestRoom);
    if (encodePath(holder, path) != ContRes_Success)
        return ContRes_IllegalFileName;
    for (std::uint32_t item : {saveType, a, b})
        holder.writeU32(item);
    return sendForRequest(EvtTyp_SaveGenericFormat, holder, id);
}

unsigned int Storage::reflectNetworkSetup()
{
    EvtSrv::MemoryHolder holder(RequestRoom);
    holder.writeU8(0);
    // The result of applying the setup arrives as EvtTyp_FinishReflectNetwork and goes to
    // finishNetworkSetup.
    return sendAsync(EvtTyp_ReflectNetworkSetup, holder);
}

} // namespace ContSrv
