// The undo directories of songs and patterns (and of their voices): parking, restoring and
// dropping removed contents.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "contsrv/Configuration.h"
#include "contsrv/File.h"
#include "contsrv/FileLayer.h"
#include "contsrv/Server.h"
#include "contsrv/Utility.h"
#include "server/ServerOperationsPrivate.h"

namespace ContSrv
{

using ModelSrv::ModelPartId_Void;

namespace server_undo
{

// The slash at the end lets file names be appended directly. The undo directory lies inside the
// directory of its type, so code that lists the type's directory meets it as an entry.
constexpr const char* UndoDirectoryName = "undo/";
constexpr const char* UndoCatalogueName = ".config";

struct Listed
{
    std::string name;
    bool directory;
};

// The entries of a directory as both file routes see it (the file layer's listing), up to the
// first disk entry that cannot be examined.
unsigned int listDirectory(FileLayer& files, const std::string& directory, std::vector<Listed>& out)
{
    std::vector<FileLayer::DirectoryEntry> entries;
    const unsigned int result = files.listDirectory(directory.c_str(), entries);
    if (result != ContRes_Success)
        return result;
    for (FileLayer::DirectoryEntry& entry : entries)
    {
        // Ending the listing here is not a failure: the entries collected so far are returned with
        // success.
        if (!entry.examined && !entry.stored)
            break;
        out.push_back({std::move(entry.name), entry.directory});
    }
    return ContRes_Success;
}

// Makes one directory level; the parent must exist. Failure is not reported, as the directory is
// often there already from earlier parking, and errno is cleared so that it does not show up in a
// later check.
void makeDiskDirectory(const std::string& directory)
{
    std::string path = directory;
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    if (::mkdir(path.c_str(), 0777) != 0)
        errno = 0;
}

} // namespace server_undo
using server_undo::listDirectory;
using server_undo::Listed;
using server_undo::makeDiskDirectory;
using server_undo::UndoCatalogueName;
using server_undo::UndoDirectoryName;

// The path is built as work directory, type directory, "undo/". Callers append file names without
// a separator.
std::string Server::getUndoDirectory(_ContType type) const
{
    return workDirectory + getSubDirectoryName(type) + UndoDirectoryName;
}

// Does more than read: once the request is valid, the voices belonging to the pattern or song are
// taken away as well. voicesToUndo is true when they are to be parked with their owner and false
// when they make room for parked ones. On failure no voice has been touched.
unsigned int Server::readUndoRequest(EvtSrv::MemoryHolder* payload, bool voicesToUndo, _ContType& type,
                                     std::uint32_t& number)
{
    std::uint32_t value = 0;
    if (payload == nullptr || !payload->readU32(value) || !payload->readU32(number))
        return ContRes_InvalidParameter;
    // Only patterns and songs can be undone by request. Voices have an undo directory too, but it
    // is used only along with their owners.
    if (value != ContType_Pattern && value != ContType_Song)
        return ContRes_DoNothing;
    type = static_cast<_ContType>(value);
    std::uint32_t first = 0, last = 0;
    // The voice numbers belonging to the given pattern or song, so that other voices stay where
    // they are.
    getVoiceContentNumberLimit(type == ContType_Song ? VoiceType_Song : VoiceType_Pattern, number, first,
                               last);
    (void)removeVoiceContent(first, last, voicesToUndo);
    (void)overwriteConfiguration(ContType_Voice, false);
    return ContRes_Success;
}

unsigned int Server::handleMoveContentToUndo(const char*, EvtSrv::MemoryHolder* payload,
                                             EvtSrv::MemoryHolder* reply)
{
    _ContType type = ContType_Void;
    std::uint32_t number = 0;
    unsigned int result = readUndoRequest(payload, true, type, number);
    if (result == ContRes_Success)
    {
        result = moveToUndoDirectory(type, number);
        // The rewrite runs even if parking failed, so the catalogue follows whatever is left. This
        // matters after parking a whole type, which takes the catalogue file away.
        result = detail::withCatalogue(result, overwriteConfiguration(type, false));
    }
    detail::writeReply(reply, result);
    return result;
}

// Removes the present contents and brings back the parked ones. The number only limits what is
// removed; restoreUndoDirectory brings back whatever the undo directory holds.
unsigned int Server::handleExecuteUndoContent(const char*, EvtSrv::MemoryHolder* payload,
                                              EvtSrv::MemoryHolder* reply)
{
    _ContType type = ContType_Void;
    std::uint32_t number = 0;
    unsigned int result = readUndoRequest(payload, false, type, number);
    if (result == ContRes_Success)
    {
        if (number == ContentNumber_All)
        {
            // Content by content, so that data files kept on the disk go as well; the
            // undo directory inside the subdirectory is left alone either way.
            std::vector<_ContentInfo> current;
            (void)getContentInfoList(type, current);
            // The loop runs over its own list, because removing contents changes the records it
            // was taken from.
            for (const _ContentInfo& info : current)
                (void)removeContentNumber(type, info.contentNumber, true);
        }
        else
        {
            (void)removeContentNumber(type, number, true);
        }
        (void)overwriteConfiguration(type, false);
        // The restore adds the parked records to the model and writes the catalogue again, so the
        // rewrite above only covers the state in between. The restore's result is the answer.
        result = restoreUndoDirectory(type);
    }
    detail::writeReply(reply, result);
    return result;
}

// Parks one content, or the whole type for ContentNumber_All, and then removes it from the model's
// records. The caller rewrites the catalogue.
unsigned int Server::moveToUndoDirectory(_ContType type, unsigned int number)
{
    if (number == ContentNumber_All)
    {
        const unsigned int result = moveToUndoDirectoryAll(type);
        if (result != ContRes_Success)
            return result;
        // No single id applies when everything was parked, so ModelPartId_Void is passed instead
        // of one.
        return Interface::removeContent(type, ModelPartId_Void, true);
    }
    const std::uint16_t id = getContentId(type, number);
    // An unknown number gives ContRes_DoNothing, whereas a known slot without a record below is a
    // success: there is nothing to park.
    if (id == ModelPartId_Void)
        return ContRes_DoNothing;
    _ContentInfo info;
    const unsigned int result = getContentInformation(type, id, info);
    if (result == ContRes_EmptyContent)
        return ContRes_Success;
    if (result != ContRes_Success)
        return result;
    moveContentToUndoDirectory(type, info);
    return Interface::removeContent(type, id, true);
}

// Parks a whole type by moving files instead of going content by content. The catalogue goes
// first, then the data files. If the catalogue cannot be parked, no data file has been moved.
unsigned int Server::moveToUndoDirectoryAll(_ContType type)
{
    const std::string undo = getUndoDirectory(type);
    const std::string catalogue = workDirectory + getConfigurationName(type);
    const std::string undoCatalogue = undo + UndoCatalogueName;
    const std::string subdirectory = workDirectory + getSubDirectoryName(type);
    makeDiskDirectory(undo);
    FileLayer& files = fileLayer;
    struct stat st
    {
    };
    // An undo catalogue that already exists must not be overwritten by a rename, or the records
    // parked earlier would be lost. With 2 records parked and 3 current ones, the merged catalogue
    // holds 5.
    if (files.statFile(undoCatalogue.c_str(), &st, true) == ContRes_Success)
    {
        // Records parked earlier stay: the type's records are appended to them.
        std::vector<_ContentInfo>* moved = nullptr;
        // The lists are reached through pointers obtained from the two Configuration objects, so
        // both objects must stay alive until the insert is done.
        Configuration current(catalogue.c_str(), OpenMode_Read, nullptr);
        (void)current.getContentInfo(moved);
        Configuration parked(undoCatalogue.c_str(), OpenMode_ReadWrite, nullptr);
        std::vector<_ContentInfo>* records = nullptr;
        (void)parked.getContentInfo(records);
        if (moved != nullptr && records != nullptr)
            records->insert(records->end(), moved->begin(), moved->end());
        // The current catalogue is deleted only after the merged one was stored, so a failure here
        // leaves the type's own records in place.
        unsigned int result = parked.setContentInfo(nullptr);
        if (result != ContRes_Success)
            return result;
        (void)files.removeFile(catalogue.c_str());
    }
    else
    {
        // Nothing was parked before, so the catalogue can be moved as it is.
        const unsigned int result = files.renameFile(catalogue.c_str(), undoCatalogue.c_str());
        if (result != ContRes_Success)
            return result;
    }
    std::vector<Listed> entries;
    const unsigned int listed = listDirectory(fileLayer, subdirectory, entries);
    if (listed != ContRes_Success)
        return listed;
    for (const Listed& entry : entries)
    {
        // The undo directory is itself an entry of this listing and must not be moved into itself.
        if (entry.directory)
            continue;
        if (files.renameFile((subdirectory + entry.name).c_str(), (undo + entry.name).c_str()) !=
            ContRes_Success)
            break;
    }
    return ContRes_Success;
}

// Parks one content: its record is appended to the undo catalogue and its files move to the undo
// directory. It returns no result, and a failed rename is passed over. The record in the model is
// the caller's to remove, as moveToUndoDirectory and removeVoiceContent do.
void Server::moveContentToUndoDirectory(_ContType type, const _ContentInfo& record)
{
    const std::string undo = getUndoDirectory(type);
    makeDiskDirectory(undo);
    {
        // The block limits the life of the undo catalogue to the change of its records, so it is
        // closed before the files are moved.
        Configuration parked((undo + UndoCatalogueName).c_str(), OpenMode_ReadWrite, nullptr);
        std::vector<_ContentInfo>* records = nullptr;
        (void)parked.getContentInfo(records);
        if (records != nullptr)
            records->push_back(record);
        (void)parked.setContentInfo(nullptr);
    }
    const std::string from = workDirectory + getSubDirectoryName(type) + record.fileName;
    const std::string to = undo + record.fileName;
    FileLayer& files = fileLayer;
    (void)files.renameFile(from.c_str(), to.c_str());
    // The companions keep their names and follow the data file: "a.ptn" takes "a.pch" and "a.pmt"
    // along. Other types without companions, such as voices, are done at this point.
    if (type == ContType_Pattern)
    {
        (void)files.renameFile(detail::sibling(from, ".ptn", ".pch").c_str(),
                               detail::sibling(to, ".ptn", ".pch").c_str());
        (void)files.renameFile(detail::sibling(from, ".ptn", ".pmt").c_str(),
                               detail::sibling(to, ".ptn", ".pmt").c_str());
    }
    else if (type == ContType_Song)
    {
        (void)files.renameFile(detail::sibling(from, ".sng", ".smt").c_str(),
                               detail::sibling(to, ".sng", ".smt").c_str());
    }
}

// Moves parked files back and loads the parked records, then does the same for voices if the type
// is pattern or song. A missing undo directory gives the listing's failure. The first step that
// fails ends the restore, and the catalogue is then not rewritten.
unsigned int Server::restoreUndoDirectory(_ContType type)
{
    const std::string undo = getUndoDirectory(type);
    const std::string subdirectory = workDirectory + getSubDirectoryName(type);
    std::vector<Listed> entries;
    unsigned int result = listDirectory(fileLayer, undo, entries);
    if (result != ContRes_Success)
        return result;
    FileLayer& files = fileLayer;
    for (const Listed& entry : entries)
    {
        const std::string path = undo + entry.name;
        if (entry.name == UndoCatalogueName)
        {
            // The parked catalogue is not moved back over the current one. Its records are loaded
            // from where it lies, and the rewrite at the end produces the type's catalogue.
            reloadConfiguration(type, path);
            // It has to go once loaded: a later moveToUndoDirectoryAll would find it and append to
            // records that are already restored.
            result = fileLayer.removeFile(path.c_str());
            if (result != ContRes_Success)
                break;
            continue;
        }
        if (entry.directory)
            continue;
        result = files.renameFile(path.c_str(), (subdirectory + entry.name).c_str());
        if (result != ContRes_Success)
            break;
    }
    if (result == ContRes_Success)
    {
        // Only patterns and songs bring voices along, so the call for ContType_Voice does not go
        // any deeper.
        if (type == ContType_Pattern || type == ContType_Song)
        {
            // Contents parked without voices leave no voice undo directory: nothing to bring back.
            std::vector<Listed> voices;
            // The listing serves only as a test for the directory. Without it, the missing
            // directory would make the restore of the pattern or song fail.
            if (listDirectory(fileLayer, getUndoDirectory(ContType_Voice), voices) == ContRes_Success)
                result = restoreUndoDirectory(ContType_Voice);
        }
        result = detail::withCatalogue(result, overwriteConfiguration(type, false));
    }
    return result;
}

// Drops what was parked for a type, and for patterns and songs the parked voices too. An undo
// directory that cannot be listed counts as already empty, and the result is ContRes_Success.
unsigned int Server::clearUndoDirectory(_ContType type)
{
    const std::string undo = getUndoDirectory(type);
    std::vector<Listed> entries;
    if (listDirectory(fileLayer, undo, entries) == ContRes_Success)
        for (const Listed& entry : entries)
            if (!entry.directory)
                (void)fileLayer.removeFile((undo + entry.name).c_str());
    (void)File::remove((undo + "*").c_str());
    // The voice call fails this test itself, so the recursion ends after one step.
    if (type == ContType_Pattern || type == ContType_Song)
        return clearUndoDirectory(ContType_Voice);
    return ContRes_Success;
}

} // namespace ContSrv
