#pragma once
// Work items of the content server's save and load thread.
//
// A request handler of the server builds one record per long job (a load or save, a network
// listing, a format), hands it to the server's queue and answers at once; the worker takes the
// records oldest first, runs each (run(), which calls the server's job of its kind) and destroys
// it through the virtual destructor. The records are known inside the server as Server::Parameter,
// Server::DataTypeParameter<T> and so on.
//
// Ownership: the handler owns a record until it queues it, the queue until the worker takes it,
// then the worker. A DataTypeParameter destroys the object it carries when it owns it.
// A plain ServerParameter (all kind queries false) runs nothing; stopping the worker queues one to
// wake its thread.
//
// Threads: a record is used by one thread at a time; it holds no lock.

#include <string>
#include <utility>

#include "contsrv/Constants.h"
#include "contsrv/GenericWaveFile.h"
#include "contsrv/StorageDevice.h"
#include "contsrv/contsrv_export.h"

namespace ContSrv
{

class Server;

class CONTSRV_EXPORT ServerParameter
{
public:
    explicit ServerParameter(unsigned int clientPortIndex = ClientPortIndex_None)
        : clientPortIndex(clientPortIndex)
    {
    }
    virtual ~ServerParameter();
    ServerParameter(const ServerParameter&) = delete;
    ServerParameter& operator=(const ServerParameter&) = delete;

    // Kind queries, tested by the worker in this order; each record answers true to its own one.
    virtual bool isSaveProjectParameter() const { return false; }
    virtual bool isLoadProjectParameter() const { return false; }
    virtual bool isSaveWaveParameter() const { return false; }
    virtual bool isLoadWaveParameter() const { return false; }
    virtual bool isHostListParameter() const { return false; }
    virtual bool isSharedDirectoryListParameter() const { return false; }
    virtual bool isFormatParameter() const { return false; }
    virtual bool isCopyProjectParameter() const { return false; }

    // The job, on the server's worker; the plain record runs nothing.
    virtual void run(Server& server);

    // Client port index of the requester: progress and end notices go there.
    unsigned int clientPortIndex;
};

// A record that works on one object (a container or a sample file). A null object is allowed.
template <class T> class DataTypeParameter : public ServerParameter
{
public:
    DataTypeParameter(unsigned int clientPortIndex, T* data, bool ownsData)
        : ServerParameter(clientPortIndex), data(data), ownsData(ownsData)
    {
    }
    ~DataTypeParameter() override
    {
        if (ownsData)
            delete data;
    }

    T* data;
    bool ownsData;
};

class CONTSRV_EXPORT HostListParameter : public ServerParameter
{
public:
    explicit HostListParameter(unsigned int clientPortIndex) : ServerParameter(clientPortIndex) {}
    ~HostListParameter() override;
    bool isHostListParameter() const override { return true; }
    void run(Server& server) override;
};

// The three texts that name the share host and the log-in, in the order the request carried them.
class CONTSRV_EXPORT SharedDirectoryListParameter : public ServerParameter
{
public:
    SharedDirectoryListParameter(unsigned int clientPortIndex, std::string first, std::string second,
                                 std::string third)
        : ServerParameter(clientPortIndex), text1(std::move(first)), text2(std::move(second)),
          text3(std::move(third))
    {
    }
    ~SharedDirectoryListParameter() override;
    bool isSharedDirectoryListParameter() const override { return true; }
    void run(Server& server) override;

    std::string text1;
    std::string text2;
    std::string text3;
};

// A format of one storage device; the device's fields are copied so that the device may go away.
class CONTSRV_EXPORT FormatParameter : public ServerParameter
{
public:
    FormatParameter(unsigned int clientPortIndex, std::string devicePath, std::string mountPoint,
                    StorageDevice::_FileSystem fileSystem, std::string label)
        : ServerParameter(clientPortIndex), devicePath(std::move(devicePath)),
          mountPoint(std::move(mountPoint)), fileSystem(fileSystem), label(std::move(label))
    {
    }
    ~FormatParameter() override;
    bool isFormatParameter() const override { return true; }
    void run(Server& server) override;

    std::string devicePath;
    std::string mountPoint; // empty when the device has none
    StorageDevice::_FileSystem fileSystem;
    std::string label;
};

// A copy of one project file, both paths already confined to the server's directories; its outcome
// goes to the requester as the finish-copy notice.
class CONTSRV_EXPORT CopyProjectParameter : public ServerParameter
{
public:
    CopyProjectParameter(unsigned int clientPortIndex, std::string source, std::string destination)
        : ServerParameter(clientPortIndex), source(std::move(source)), destination(std::move(destination))
    {
    }
    ~CopyProjectParameter() override;
    bool isCopyProjectParameter() const override { return true; }
    void run(Server& server) override;

    std::string source;
    std::string destination;
};

// Loads one sample file (owned) into wave memory as a keybank of a waveform. The wave ids are the
// wave memory blocks reserved for the first and, for a two-channel file, the second channel; the
// two further values go to the server's loadWaveImage hook unchanged.
class CONTSRV_EXPORT LoadWaveParameter : public DataTypeParameter<GenericWaveFile>
{
public:
    LoadWaveParameter(unsigned int clientPortIndex, GenericWaveFile* file, bool ownsData,
                      unsigned int waveformNumber, unsigned int loadValue1, unsigned int loadValue2)
        : DataTypeParameter<GenericWaveFile>(clientPortIndex, file, ownsData), waveformNumber(waveformNumber),
          loadValue1(loadValue1), loadValue2(loadValue2)
    {
    }
    ~LoadWaveParameter() override;
    bool isLoadWaveParameter() const override { return true; }
    void run(Server& server) override;

    unsigned int waveIds[2] = {WaveId_Void, WaveId_Void};
    unsigned int waveformNumber;
    unsigned int loadValue1;
    unsigned int loadValue2;
};

// Writes one keybank of a waveform to a new WAV or AIFF file (owned, open for writing).
class CONTSRV_EXPORT SaveWaveParameter : public DataTypeParameter<GenericWaveFile>
{
public:
    SaveWaveParameter(unsigned int clientPortIndex, GenericWaveFile* file, bool ownsData,
                      unsigned int waveformNumber, unsigned int keybankNumber)
        : DataTypeParameter<GenericWaveFile>(clientPortIndex, file, ownsData), waveformNumber(waveformNumber),
          keybankNumber(keybankNumber)
    {
    }
    ~SaveWaveParameter() override;
    bool isSaveWaveParameter() const override { return true; }
    void run(Server& server) override;

    unsigned int waveformNumber;
    unsigned int keybankNumber;
};

} // namespace ContSrv
