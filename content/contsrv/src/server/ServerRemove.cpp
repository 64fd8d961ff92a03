// Renaming and removing contents: the requests RenameContent, RemoveContent and RemoveContents and
// the removal steps that copies, loads and the undo directory share.
#include "contsrv/File.h"
#include "contsrv/FileLayer.h"
#include "contsrv/PayloadText.h"
#include "contsrv/Server.h"
#include "server/ServerOperationsPrivate.h"

namespace ContSrv
{

using ModelSrv::ModelPartId_Void;

// The payload holds type, number, name and rewrite flag, and the chained reads take them in that
// order, stopping at the first that fails. A short payload therefore leaves
// ContRes_InvalidParameter as the answer and changes nothing.
unsigned int Server::handleRenameContent(const char*, EvtSrv::MemoryHolder* payload,
                                         EvtSrv::MemoryHolder* reply)
{
    std::uint32_t type = 0, number = 0;
    std::string name;
    std::uint8_t rewrite = 0;
    unsigned int result = ContRes_InvalidParameter;
    if (payload != nullptr && payload->readU32(type) && payload->readU32(number) &&
        decodeText(*payload, name) && payload->readU8(rewrite))
    {
        const auto contentType = static_cast<_ContType>(type);
        const std::uint16_t id = getContentId(contentType, number);
        if (id == ModelPartId_Void)
        {
            // A number without an id is not an error: the client is told that nothing was done.
            result = ContRes_DoNothing;
        }
        else
        {
            result = setContentName(contentType, id, name.c_str());
            // The number has an id but no record to rename, so a record is made instead. It needs
            // a data file name of its own, which createDataFilename supplies; if that fails, its
            // result becomes the answer and no record is added.
            if (result == ContRes_EmptyContent)
            {
                std::string fileName;
                result = createDataFilename(contentType, number, fileName);
                if (result == ContRes_Success)
                {
                    _ContentInfo info;
                    info.contentNumber = number;
                    info.contentName = name;
                    info.fileName = fileName;
                    (void)addContentInformation(contentType, info, result);
                }
            }
            // The catalogue is written only when the client asked for it, so a client can rename
            // several contents and request the rewrite with the last one.
            if (result == ContRes_Success && rewrite != 0)
                result = detail::withCatalogue(result, overwriteConfiguration(contentType, false));
        }
    }
    detail::writeReply(reply, result);
    return result;
}

// Removes one content, or a whole type when the number is ContentNumber_All and the type is voice,
// pattern or song. Voices belonging to a pattern or song go first, then the content, then the
// type's catalogue is rewritten.
unsigned int Server::handleRemoveContent(const char*, EvtSrv::MemoryHolder* payload,
                                         EvtSrv::MemoryHolder* reply)
{
    std::uint32_t type = 0, number = 0;
    unsigned int result = ContRes_InvalidParameter;
    if (payload != nullptr && payload->readU32(type) && payload->readU32(number))
    {
        const auto contentType = static_cast<_ContType>(type);
        if (contentType == ContType_Pattern || contentType == ContType_Song)
        {
            // The pattern or song number is turned into the range of voice numbers that belong to
            // it. The voices have a catalogue of their own, so it is rewritten here separately.
            // Both results are dropped: trouble with the voices does not stop the removal that was
            // asked for.
            std::uint32_t first = 0, last = 0;
            getVoiceContentNumberLimit(contentType == ContType_Pattern ? VoiceType_Pattern : VoiceType_Song,
                                       number, first, last);
            (void)removeVoiceContent(first, last, false);
            (void)overwriteConfiguration(ContType_Voice, false);
        }
        if (number == ContentNumber_All && (contentType == ContType_Voice ||
                                            contentType == ContType_Pattern || contentType == ContType_Song))
            result = removeContentAll(contentType, false);
        else
            result = removeContentNumber(contentType, number, true);
        // The rewrite is an argument of the call, so it runs even when the removal failed;
        // withCatalogue then lets the removal's failure win over the rewrite's result.
        result = detail::withCatalogue(result, overwriteConfiguration(contentType, false));
    }
    detail::writeReply(reply, result);
    return result;
}

// Removes a list of contents of one type with a single catalogue rewrite at the end. An empty list
// is a success and still rewrites the catalogue.
unsigned int Server::handleRemoveContents(const char*, EvtSrv::MemoryHolder* payload,
                                          EvtSrv::MemoryHolder* reply)
{
    std::uint32_t type = 0;
    std::uint8_t clearFavorite = 0;
    unsigned int result = ContRes_InvalidParameter;
    if (payload != nullptr && payload->readU32(type) && payload->readU8(clearFavorite))
    {
        const auto contentType = static_cast<_ContType>(type);
        result = ContRes_Success;
        std::uint32_t number = 0;
        // The list ends at ContentNumber_Void or where the payload runs out, whichever comes
        // first.
        while (payload->readU32(number) && number != ContentNumber_Void)
        {
            // Numbers without a content count as success in removeContentNumber and do not end the
            // loop. For 3, 9, 12 with 9 unknown, 3 and 12 are both removed. A real failure stops
            // the loop, and what was removed before it stays removed.
            result = removeContentNumber(contentType, number, clearFavorite != 0);
            if (result != ContRes_Success)
                break;
        }
        result = detail::withCatalogue(result, overwriteConfiguration(contentType, false));
    }
    detail::writeReply(reply, result);
    return result;
}

// Removes the data files of one content and then its record. Removing something that is not there
// is a success, so callers need not check first. The catalogue is left to the caller, which lets
// handleRemoveContents rewrite it once for many numbers.
unsigned int Server::removeContentNumber(_ContType type, unsigned int number, bool clearFavorite)
{
    const std::uint16_t id = getContentId(type, number);
    if (id == ModelPartId_Void)
        return ContRes_Success;
    _ContentInfo info;
    unsigned int result = getContentInformation(type, id, info);
    if (result == ContRes_EmptyContent)
        return ContRes_Success;
    if (result != ContRes_Success)
        return result;
    // The path comes from the record, so the record has to be read before Interface::removeContent
    // drops it.
    const std::string relative = std::string(getSubDirectoryName(type)) + info.fileName;
    if (type == ContType_Waveform)
    {
        // The wave ids a waveform uses are found only in its data file, so the file is read before
        // it is deleted. If it cannot be read, the method returns with file and record both
        // untouched.
        std::unique_ptr<WaveformData> data;
        result = detail::readWaveformFile(workDirectory + relative, data);
        if (result != ContRes_Success)
            return result;
        std::vector<ProjectFile::_WaveInfo> images;
        result = getWaveInfoFromKeybank(*data, images);
        data.reset();
        for (const ProjectFile::_WaveInfo& image : images)
            releaseWaveId(image.waveId);
    }
    (void)removeDataFile(relative);
    if (type == ContType_Pattern)
    {
        // A pattern has two companion files, named after the data file by swapping the ending:
        // "a.ptn" gives "a.pch", and that in turn gives "a.pmt". The second step must start from
        // the ".pch" name, because sibling returns a name unchanged when it lacks the ending.
        const std::string chain = detail::sibling(relative, ".ptn", ".pch");
        (void)removeDataFile(chain);
        (void)removeDataFile(detail::sibling(chain, ".pch", ".pmt"));
    }
    else if (type == ContType_Song)
    {
        (void)removeDataFile(detail::sibling(relative, ".sng", ".smt"));
    }
    if (result == ContRes_Success)
        result = Interface::removeContent(type, id, clearFavorite);
    return result;
}

// Removes the user voices whose content numbers lie between first and last, both included. With
// toUndo the file and record are parked in the voice undo directory, otherwise the file is
// deleted. The voice catalogue is not rewritten here; handleRemoveContent and readUndoRequest do
// that afterwards.
unsigned int Server::removeVoiceContent(unsigned int first, unsigned int last, bool toUndo)
{
    if (model == nullptr)
        return ContRes_ModelError;
    unsigned int result = ContRes_Success;
    // Numbers need not follow the slot order, so the whole bank is walked and each slot's record
    // is compared with the range.
    for (std::uint32_t id = 0; id < model->userVoices.getElementCount(); ++id)
    {
        const auto slot = static_cast<std::uint16_t>(id);
        _ContentInfo info;
        if (getContentInformation(ContType_Voice, slot, info) != ContRes_Success)
        {
            result = ContRes_Success;
            continue;
        }
        if (info.contentNumber < first || info.contentNumber > last)
            continue;
        // Parking needs the record, so it comes before the content is removed from its slot below.
        if (toUndo)
            moveContentToUndoDirectory(ContType_Voice, info);
        else
            (void)removeDataFile(std::string(getSubDirectoryName(ContType_Voice)) + info.fileName);
        result = Interface::removeContent(ContType_Voice, slot, true);
        if (result != ContRes_Success)
            return result;
    }
    return result;
}

// The path is relative to the work directory. The outcome of the deletion is dropped and the
// result is ContRes_Success, so a companion file that does not exist does not disturb a removal.
unsigned int Server::removeDataFile(const std::string& relativePath) const
{
    (void)fileLayer.removeFile((workDirectory + relativePath).c_str());
    return ContRes_Success;
}

} // namespace ContSrv
