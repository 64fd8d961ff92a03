#pragma once
// File dumps: one whole content of the instrument's storage (a voice, a mixing voice, a multi or the system
// settings) as a single bulk message, its name and the bytes of its data file, both 7-in-8 coded. Received
// file dumps are collected until a store block (11 0m 00) writes them all into the content service.

#include <cstdint>
#include <memory>
#include <vector>

#include "bda/BulkExecuter.h"

namespace ContSrv
{
class Work;
}

namespace BDA
{

// One received content: its type, number and file-dump data (the lengths and the coded name and data).
class KRVBDA_EXPORT FileDumpBuffer
{
public:
    FileDumpBuffer(std::uint32_t type, std::uint32_t number, const unsigned char* data, std::uint32_t size);
    virtual ~FileDumpBuffer();
    virtual std::uint32_t getContentsType() const { return type_; }
    virtual std::uint32_t getContentsNumber() const { return number_; }
    virtual const std::vector<unsigned char>& getFileDumpData() const { return data_; }
    virtual void overWriteFileDumpData(const unsigned char* data, std::uint32_t size);
    virtual bool isDataEmpty() const { return data_.empty(); }

private:
    std::uint32_t type_;
    std::uint32_t number_;
    std::vector<unsigned char> data_;
};

// The executor of every file-dump address (block types 37 to 47). Threads: the bulk dump assistant's thread
// only, like every executor; no lock.
class KRVBDA_EXPORT BulkExecuterFileDump : public BulkExecuter
{
public:
    explicit BulkExecuterFileDump(const BulkExecuterContext& context);
    ~BulkExecuterFileDump() override;

    std::uint32_t getBulkDumpMessageImplement(BulkMessage& message) override;
    std::uint32_t setBulkDumpMessage(const unsigned char* data, std::uint32_t size) override;
    // Both directions go through the two operations above; a block handed here is refused.
    std::uint32_t execBulkBlock(unsigned char* data, std::uint32_t size, bool direction) override;

    virtual std::uint32_t writeFileDumps();
    virtual std::uint32_t writeFileDump(const FileDumpBuffer& buffer, std::uint32_t& mixingVoiceSum,
                                        std::uint32_t mixingVoiceMax, std::vector<std::uint32_t>& removals);
    virtual std::uint32_t readFileDump(std::vector<unsigned char>& data);

    // 0 with the content number of the current address, -1 for a block type outside 37 to 46.
    int getContentsNumber(std::uint32_t& number) const;
    // 4 (voice), 1 (multi) or 14 (system); 0 for a block type outside 37 to 46.
    std::uint32_t getContentsType() const;
    std::size_t collected() const { return buffers_.size(); }

    // (0x3F8080 + (multi << 8)) | part; 0xFFFFFFFF for a multi past the last.
    static std::uint32_t getMixingVoiceNumber(std::uint32_t multi, std::uint32_t part);
    static bool isMixingVoice(std::uint32_t number);

protected:
    // Closes a content type of the series: has its catalogue rewritten and removes the listed contents.
    virtual std::uint32_t closeType(std::uint32_t type, std::vector<std::uint32_t>& removals);

private:
    ContSrv::Work* work() const;
    void dropCollection() { buffers_.clear(); }

    std::vector<std::unique_ptr<FileDumpBuffer>> buffers_;
};

} // namespace BDA
