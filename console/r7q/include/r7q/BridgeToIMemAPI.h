#pragma once
// CBridgeToIMemAPI: how the classes that are handed a ModelServiceIMemAPI pointer (the send bridges and the
// bulk assistant of the device link, the storage assistant, the editor project file) reach the product memory
// API and its editor QObject.
//
// It narrows the memory API to R7QIMemAPI once (null when given null or another memory API), turns status
// results into bool (a status is success when it is not negative: 0 and the positive codes), copies saved
// parameter blocks between QByteArray and plain memory, and hides the editor QObject behind three calls. Its
// owners always build it on the product memory API and it requires one. No lock of its own: every operation
// runs on the caller's thread and the memory API locks as it does.

#include <vector>

#include "console/console_export.h"
#include "r7q/R7QTypes.h"

class ModelServiceIMemAPI;
class R7QIMemAPI;

class CONSOLE_EXPORT CBridgeToIMemAPI
{
public:
    explicit CBridgeToIMemAPI(ModelServiceIMemAPI* api);
    virtual ~CBridgeToIMemAPI();
    CBridgeToIMemAPI(const CBridgeToIMemAPI&) = delete;
    CBridgeToIMemAPI& operator=(const CBridgeToIMemAPI&) = delete;

    bool MAPI_writeMIDI(const void* data, int length) const;
    bool MAPI_readMIDIFromPort(int port, const void* data, int length, bool addF0, bool channelMessage) const;
    bool MAPI_isVoiceMode() const;
    bool MAPI_isSavedParam() const;
    // The saved block of the other mode into the buffer: at most capacity bytes; the rest of the buffer is
    // left as it was. Copied whatever the status says (an absent snapshot copies nothing).
    bool MAPI_getSavedMultiParam(void* buffer, int capacity) const;
    bool MAPI_setSavedMultiParam(const void* data, int length);
    bool MAPI_getSavedArpeggioParam(void* buffer, int capacity) const;
    bool MAPI_setSavedArpeggioParam(const void* data, int length);
    bool MAPI_getSavedVoiceParam(void* buffer, int capacity, int part) const;
    bool MAPI_setSavedVoiceParam(const void* data, int length, int part);
    // The editor QObject's reports; dropped without one.
    void emitBulkError(Bulk::Error error);
    void emitBulkTypeChange(Bulk::BulkType type);
    // kEditorState/kOnline reads 2.
    bool isOnline() const;
    // False without an editor QObject.
    bool isBulkTransmitting() const;
    // The bank type of the part's voice (MAPI_getVoiceBankType of the bank its bank select names); 0 when the
    // bank select names no bank.
    int getPartVoiceType(int part);
    bool getFavoriteData(std::vector<char>& data) const;
    bool setFavoriteData(const std::vector<char>& data);

    R7QIMemAPI* memoryApi() const { return m_api; }

private:
    R7QIMemAPI* m_api;
};
