// The tool box itself: what it points to, the state queries, content data files, content numbers, content
// names and mixing voices.
#include "jobs/JobTools.h"

#include <cstring>

#include "cma/MultiModelTables.h"
#include "contsrv/Constants.h"
#include "contsrv/DataFile.h"
#include "contsrv/Result.h"
#include "contsrv/WaveformData.h"
#include "contsrv/Work.h"
#include "jobs/NodeRecord.h"
#include "message/CoreModel.h"
#include "message/GeneralStateManagementTool.h"
#include "message/JobResult.h"
#include "message/ManagementTools.h"
#include "message/SendMessageTools.h"
#include "modelsrv/ModelDefs.h"

namespace CMA
{

namespace job_tools
{

// Fills the last two category arguments of addCategoryString, as a content here has just one main
// and sub pair.
constexpr unsigned int noCategory = 0xFFFFFFFF;
// In the combined arpeggio numbering, presets lie below this number and user arpeggios start at
// it.
constexpr unsigned int userArpeggioFirst = 8192;

// Common leaves that hold a content's categories.
constexpr unsigned short categoryMainLeaf = 0;
constexpr unsigned short categorySubLeaf = 1;

// For reading names: an empty content still counts as success, and any other failure is folded
// into one unknown error.
unsigned int nameResult(unsigned int result)
{
    return result == ContSrv::ContRes_Success || result == ContSrv::ContRes_EmptyContent
               ? JOB::Result_Success
               : JOB::Result_UnknownError;
}

// For storing: stricter than nameResult, since here an empty content is an error too.
unsigned int storedResult(unsigned int result)
{
    return result == ContSrv::ContRes_Success ? JOB::Result_Success : JOB::Result_UnknownError;
}

template <unsigned int N> std::string textOf(ModelSrv::ModelLeafString<N>& leaf)
{
    // The buffer starts zeroed and its last byte is set to zero again after the read, so the text
    // ends within N bytes whatever the read left there. At most N - 1 characters come back.
    char text[N] = {};
    (void)leaf.getFromServer(text, ModelSrv::ModelPartIndex_All, leaf.getRoot(), false);
    text[N - 1] = '\0';
    return text;
}

// Names a content: `name`, or the name of the node `common()` finds when none is given. A node that holds
// categories (Categorised) gives them too, and they are registered with the name.
template <bool Categorised, class Find>
unsigned int storeContentName(ContSrv::Work* work, ContSrv::_ContType type, unsigned int number,
                              const char* name, unsigned int main, unsigned int sub, Find common)
{
    if (work == nullptr)
        return JOB::Result_UnknownError;
    // The caller's `main` and `sub` are used only together with a given name. Without one, a
    // categorised content takes all three from the live node, so that name and categories belong
    // together.
    std::string text;
    if (name != nullptr)
    {
        text = name;
    }
    else
    {
        // The finder runs only when no name was given, so a content can be named explicitly even
        // while the live model is absent.
        auto* node = common();
        if (node == nullptr)
            return JOB::Result_UnknownError;
        if constexpr (Categorised)
        {
            text = job_tools::textOf(node->name);
            main = Record::get(node->param8, categoryMainLeaf);
            sub = Record::get(node->param8, categorySubLeaf);
        }
        else
        {
            // Without categories the finder hands over the name leaf itself, not the node around
            // it.
            text = job_tools::textOf(*node);
        }
    }
    // The outcome of registering the categories is dropped; only storing the name decides the
    // answer.
    if constexpr (Categorised)
        (void)work->addCategoryString(text, main, sub, noCategory, noCategory);
    return storedResult(work->setContentName(type, number, text.c_str(), true));
}

} // namespace job_tools
using job_tools::nameResult;
using job_tools::storeContentName;
using job_tools::userArpeggioFirst;

// Keeps the pointers as given. The methods below test the ones they use, so a tool box with some
// of them null still answers, with an error, a null pointer or a default value.
JobTools::JobTools(CoreModel* coreModel, SendMessageTools* sendTools,
                   GeneralStateManagementTool* generalState, ActionStateManagementTool* actionState,
                   GroupIdManagementTool* groupId, RecevedMidiCtrlManagementTool* receivedMidiCtrl,
                   ContSrv::Work* work, EvtSrv::EventPortManager* manager)
    : coreModel_(coreModel), sendTools_(sendTools), generalState_(generalState), actionState_(actionState),
      groupId_(groupId), receivedMidiCtrl_(receivedMidiCtrl), work_(work), manager_(manager)
{
}

JobTools::~JobTools() = default;

// --- state ---

bool JobTools::isStateVoice() const
{
    // Without a state tool no mode is active: each of these queries answers false, and
    // currentState answers void.
    return generalState_ != nullptr && generalState_->isStateVoice();
}
bool JobTools::isStatePerformance() const
{
    return generalState_ != nullptr && generalState_->isStatePerformance();
}
bool JobTools::isStateMulti() const
{
    return generalState_ != nullptr && generalState_->isStateMulti();
}
bool JobTools::isStateDemo() const
{
    return generalState_ != nullptr && generalState_->isStateDemo();
}
bool JobTools::isStateMaster() const
{
    return generalState_ != nullptr && generalState_->isStateMaster();
}
bool JobTools::isStateRemote() const
{
    return generalState_ != nullptr && generalState_->isStateRemote();
}
unsigned int JobTools::currentState() const
{
    return generalState_ != nullptr ? generalState_->current() : StmcSrv::StateTyp_Void;
}
unsigned short JobTools::currentGroupId() const
{
    // Falls back to the edit group when there is no group tool.
    return groupId_ != nullptr ? groupId_->current() : GroupId_Edit;
}

// --- content data files ---

ContSrv::DataFile* JobTools::openContentDataFile(const char* path, unsigned int mode)
{
    if (path == nullptr || *path == '\0')
        return nullptr;
    // Only read-write files are opened directly, so they need no content service. Any other mode
    // goes through the service and gives null without it.
    if (mode != ContSrv::OpenMode_ReadWrite)
        return work_ != nullptr ? work_->openDataFile(path, mode) : nullptr;
    auto* file = new ContSrv::DataFile(path, mode);
    // A file that did not open is deleted here and turned into null, so the caller has just one
    // failure to test for.
    if (!file->isOpen())
    {
        delete file;
        return nullptr;
    }
    return file;
}

ContSrv::DataFile* JobTools::openContentDataFile(ContSrv::_ContType type, unsigned int number,
                                                 unsigned int mode)
{
    // The path can only come from the service, so unlike the overload by path this one gives null
    // without it, even for read-write.
    if (work_ == nullptr)
        return nullptr;
    std::string path;
    // A content the service has no file for opens nothing, rather than a file without a name.
    if (work_->getDataFilePath(type, number, path) != ContSrv::ContRes_Success)
        return nullptr;
    return openContentDataFile(path.c_str(), mode);
}

ContSrv::Data* JobTools::catchContentData(ContSrv::DataFile* file)
{
    // Pairs with releaseContentData: what is caught from a file is to be given back with that same
    // file before the file is closed.
    return file != nullptr ? file->openData() : nullptr;
}

unsigned int JobTools::releaseContentData(ContSrv::DataFile* file, ContSrv::Data* data)
{
    // Data that comes without its file is deleted here, so the caller must not use the pointer
    // after this call, even though the answer is an error.
    if (file == nullptr)
    {
        delete data;
        return ContSrv::ContRes_InvalidParameter;
    }
    return file->closeData(data);
}

void JobTools::closeContentDataFile(ContSrv::DataFile* file)
{
    if (file == nullptr)
        return;
    // With a service the file is handed back to it, even one opened directly for read-write.
    // Without one, only such a direct file can exist, and it is deleted here.
    if (work_ != nullptr)
        (void)work_->closeDataFile(file, ContSrv::ContType_Void);
    else
        delete file;
}

ContSrv::WaveformFile* JobTools::openWaveformDataFile(unsigned int number, unsigned int mode)
{
    return work_ != nullptr ? work_->openWaveformFile(number, mode) : nullptr;
}

void JobTools::closeWaveformDataFile(ContSrv::WaveformFile* file)
{
    // Nothing happens without the service, which is also the only way openWaveformDataFile can get
    // a file.
    if (file != nullptr && work_ != nullptr)
        (void)work_->closeWaveformFile(file);
}

ContSrv::WaveformData* JobTools::catchWaveformData(ContSrv::WaveformFile* file)
{
    if (file == nullptr)
        return nullptr;
    // A null answer for a file that exists leaves its reason in the file as an error, so the
    // caller can ask the file why.
    if (!file->isOpen())
    {
        (void)file->setErrorToResult(ContSrv::ContRes_InvalidParameter);
        return nullptr;
    }
    // The length is 64 bits wide, but sizes are passed on in 32. The limit leaves room for the
    // header: the largest length let through gives exactly 0xFFFFFFFF once HeaderSize is added.
    const unsigned long long size = file->length();
    if (size > 0xFFFFFFFFull - ContSrv::Data::HeaderSize)
    {
        (void)file->setErrorToResult(ContSrv::ContRes_BadFileFormat);
        return nullptr;
    }
    // The test above makes sure that this cast loses no bits.
    return file->makeData<ContSrv::WaveformData>(static_cast<unsigned int>(size), 0, 0);
}

unsigned int JobTools::releaseWaveformData(ContSrv::WaveformFile* file, ContSrv::WaveformData* data)
{
    // Takes over the data even without a file, as releaseContentData does.
    if (file == nullptr)
    {
        delete data;
        return ContSrv::ContRes_InvalidParameter;
    }
    return file->closeData(data);
}

// --- content numbers ---

unsigned int JobTools::getVoiceContentNumber(unsigned char msb, unsigned char lsb, unsigned char program)
{
    // One byte each, with the bank above the program: msb 0x3F, lsb 0x02 and program 5 give
    // 0x3F0205. Nothing is checked here, so whether such a voice exists is for the caller to find
    // out.
    return (static_cast<unsigned int>(msb) << 16) | (static_cast<unsigned int>(lsb) << 8) | program;
}

unsigned int JobTools::getVoiceContentNumber(unsigned short bankIndex, unsigned char program)
{
    // The index must be checked before the table is read. An unknown bank gives the void number,
    // whereas the performance version below answers the temporary one.
    if (bankIndex >= voiceBankSelCount)
        return ContSrv::ContentNumber_Void;
    return getVoiceContentNumber(voiceBankSelTable[bankIndex].msb, voiceBankSelTable[bankIndex].lsb, program);
}

unsigned int JobTools::getPerfContentNumber(unsigned char msb, unsigned char lsb, unsigned char program)
{
    // Performances sit in four banks, msb 0x3F with lsb 0x40 to 0x43. Any other bank stands for
    // the temporary content.
    if (msb != 0x3F || lsb < 0x40 || lsb > 0x43)
        return ContSrv::ContentNumber_Temporary;
    // The banks follow each other in steps of 128, so lsb 0x42 with program 5 gives 2 * 128 + 5 =
    // 261. The program must be below 128: with lsb 0x40, 128 would give the same number as lsb
    // 0x41 with program 0.
    return (static_cast<unsigned int>(lsb - 0x40) << 7) + program;
}

unsigned int JobTools::getPerfContentNumber(unsigned short bankIndex, unsigned char program)
{
    // An index past the table answers the same temporary number as a bank that holds no
    // performances, so the two cases look alike to the caller.
    if (bankIndex >= multiBankSelCount)
        return ContSrv::ContentNumber_Temporary;
    return getPerfContentNumber(multiBankSelTable[bankIndex].msb, multiBankSelTable[bankIndex].lsb, program);
}

// --- content names ---

unsigned int JobTools::getVoiceContentName(unsigned int number, std::string& name)
{
    if (work_ == nullptr)
        return JOB::Result_UnknownError;
    return nameResult(work_->getContentName(ContSrv::ContType_Voice, number, name));
}

unsigned int JobTools::getWaveformContentName(unsigned int number, unsigned char user, std::string& name)
{
    // `user` is 1 for user and 0 for preset content. It is checked before the service, so a wrong
    // value is an argument error even when there is no service.
    if (user > 1)
        return JOB::Result_ArgumentError;
    if (work_ == nullptr)
        return JOB::Result_UnknownError;
    const ContSrv::_ContType type = user == 1 ? ContSrv::ContType_Waveform : ContSrv::ContType_PresetWaveform;
    return nameResult(work_->getContentName(type, number, name));
}

unsigned int JobTools::getArpeggioContentName(unsigned int number, std::string& name)
{
    // Splits the combined number into a number and a user flag: 8191 is preset 8191, 8192 is user
    // 0 and 8200 is user 8.
    if (number < userArpeggioFirst)
        return getArpeggioContentName(number, 0, name);
    return getArpeggioContentName(number - userArpeggioFirst, 1, name);
}

unsigned int JobTools::getArpeggioContentName(unsigned int number, unsigned char user, std::string& name)
{
    if (user > 1)
        return JOB::Result_ArgumentError;
    if (work_ == nullptr)
        return JOB::Result_UnknownError;
    const ContSrv::_ContType type = user == 1 ? ContSrv::ContType_Arpeggio : ContSrv::ContType_PresetArpeggio;
    return nameResult(work_->getContentName(type, number, name));
}

unsigned int JobTools::getLastSampleVoiceNumber(unsigned int& number)
{
    if (work_ == nullptr)
        return JOB::Result_UnknownError;
    std::uint32_t last = ContSrv::ContentNumber_Void;
    // The service can succeed and still report the void number, which is treated as having no such
    // voice. `number` is written only on success, so the caller's value survives a failure.
    if (work_->getLastSampleVoice(last) != ContSrv::ContRes_Success || last == ContSrv::ContentNumber_Void)
        return JOB::Result_UnknownError;
    number = last;
    return JOB::Result_Success;
}

unsigned int JobTools::setVoiceContentName(unsigned int number, unsigned short part, const char* name,
                                           unsigned int main, unsigned int sub, unsigned char, unsigned char)
{
    // `part` matters only when `name` is null, as it picks the live voice whose name and
    // categories are taken. The last two parameters are not used.
    return storeContentName<true>(work_, ContSrv::ContType_Voice, number, name, main, sub,
                                  [&]
                                  {
                                      VoiceParameterModel* voice =
                                          coreModel_ != nullptr ? coreModel_->voice(part) : nullptr;
                                      return voice != nullptr ? &voice->common : nullptr;
                                  });
}

unsigned int JobTools::setPerformanceContentName(unsigned int number, const char* name, unsigned int main,
                                                 unsigned int sub)
{
    // The live performance is the multi model's common node, which gives the name and both
    // categories when no name is passed.
    return storeContentName<true>(work_, ContSrv::ContType_Performance, number, name, main, sub,
                                  [&]
                                  {
                                      MultiParameterModel* multi =
                                          coreModel_ != nullptr ? coreModel_->multi() : nullptr;
                                      return multi != nullptr ? &multi->common : nullptr;
                                  });
}

unsigned int JobTools::setTemplateName(unsigned int number, const char* name)
{
    // Uses the same live name leaf as a performance, but stores it under the template type and
    // registers no categories, so the two zeros are never read.
    return storeContentName<false>(work_, ContSrv::ContType_MultiTemplate, number, name, 0, 0,
                                   [&]
                                   {
                                       MultiParameterModel* multi =
                                           coreModel_ != nullptr ? coreModel_->multi() : nullptr;
                                       return multi != nullptr ? &multi->common.name : nullptr;
                                   });
}

unsigned int JobTools::setMasterContentName(unsigned int number, const char* name)
{
    // Masters have no categories either, so the finder gives the name leaf directly.
    return storeContentName<false>(work_, ContSrv::ContType_Master, number, name, 0, 0,
                                   [&]
                                   {
                                       MasterParameterModel* master =
                                           coreModel_ != nullptr ? coreModel_->master() : nullptr;
                                       return master != nullptr ? &master->common.nameLeaf : nullptr;
                                   });
}

namespace job_tools
{

constexpr unsigned int remoteTemplateBytes = 13;
constexpr unsigned int remoteVstiBytes = 12;
// 13 bytes and 12 bytes, plus one for the closing zero.
constexpr unsigned int remoteNameBytes = 26;

// 13 bytes of template name, 12 of VSTi name, zero bytes among the first 25 as blanks, byte 25 zero.
std::string remoteName(const char* templateName, const char* vstiName)
{
    char name[remoteNameBytes] = {};
    // strnlen cuts a longer name at its field width and never reads past it, so the source needs
    // no closing zero within those bytes.
    std::memcpy(name, templateName, strnlen(templateName, remoteTemplateBytes));
    std::memcpy(name + remoteTemplateBytes, vstiName, strnlen(vstiName, remoteVstiBytes));
    // Both fields are padded, so the second name starts at byte 13 however short the first one is.
    // "AB" and "XY" become AB, 11 blanks, XY and 10 blanks. The bound leaves out byte 25.
    for (unsigned int i = 0; i + 1 < remoteNameBytes; ++i)
    {
        if (name[i] == '\0')
            name[i] = ' ';
    }
    return std::string(name, remoteNameBytes - 1);
}

} // namespace job_tools
using job_tools::remoteName;
using job_tools::storedResult;

unsigned int JobTools::setRemoteContentName(unsigned int number, const char* templateName,
                                            const char* vstiName)
{
    if (work_ == nullptr)
        return JOB::Result_UnknownError;
    std::string liveTemplate;
    std::string liveVsti;
    // One missing name is enough to need the live remote model, and both live names are then read.
    // A name that was given still wins below, so only the missing one is replaced.
    if (templateName == nullptr || vstiName == nullptr)
    {
        RemoteParameterModel* remote = coreModel_ != nullptr ? coreModel_->remote() : nullptr;
        if (remote == nullptr)
            return JOB::Result_UnknownError;
        liveTemplate = job_tools::textOf(remote->common.templateName);
        liveVsti = job_tools::textOf(remote->common.vstiName);
    }
    const std::string name = remoteName(templateName != nullptr ? templateName : liveTemplate.c_str(),
                                        vstiName != nullptr ? vstiName : liveVsti.c_str());
    return storedResult(work_->setContentName(ContSrv::ContType_Remote, number, name.c_str(), true));
}

unsigned int JobTools::setRelatedWaveformFile(unsigned int number, std::vector<unsigned int>& files)
{
    if (work_ == nullptr)
        return JOB::Result_UnknownError;
    // The service takes 32-bit numbers in a vector of their own type, so the list is copied and
    // the caller's vector stays as it was.
    std::vector<std::uint32_t> numbers(files.begin(), files.end());
    return storedResult(work_->setRelatedWaveformFiles(number, numbers, true));
}

// --- mixing voices ---

unsigned int JobTools::copyMixingVoice(ContSrv::_ContType sourceType, unsigned int sourceNumber,
                                       unsigned int sourceVoice, ContSrv::_ContType destinationType,
                                       unsigned int destinationNumber, unsigned int destinationVoice)
{
    if (work_ == nullptr)
        return JOB::Result_MixingVoiceContentsError;
    const unsigned int result = work_->copyMixingVoice(sourceType, sourceNumber, sourceVoice, destinationType,
                                                       destinationNumber, destinationVoice);
    if (result == ContSrv::ContRes_Success)
        return JOB::Result_Success;
    // Nothing to copy is passed on as an answer of its own, so callers can tell it from both
    // success and failure.
    if (result == ContSrv::ContRes_DoNothing)
        return JOB::Result_DoNothing;
    if (result == ContSrv::ContRes_MixingVoiceFull)
    {
        // The popup is an extra: without send tools the caller still gets the full error.
        if (sendTools_ != nullptr)
            sendTools_->sendPopupMixingVoiceFull();
        return JOB::Result_MixingVoiceFullError;
    }
    return JOB::Result_MixingVoiceContentsError;
}

unsigned int JobTools::copyMixingVoiceAll(ContSrv::_ContType sourceType, unsigned int sourceNumber,
                                          ContSrv::_ContType destinationType, unsigned int destinationNumber)
{
    // Passing the "all" number for both voices makes copyMixingVoice cover the whole content, with
    // the same results and the same popup when full.
    return copyMixingVoice(sourceType, sourceNumber, ContSrv::ContentNumber_All, destinationType,
                           destinationNumber, ContSrv::ContentNumber_All);
}

unsigned int JobTools::removeMixingVoice(ContSrv::_ContType type, unsigned int number, unsigned int voice)
{
    if (work_ == nullptr)
        return JOB::Result_MixingVoiceContentsError;
    // The results are mapped as in copyMixingVoice, except that there is no case for full storage,
    // which would end up as a contents error.
    const unsigned int result = work_->removeMixingVoice(type, number, voice);
    if (result == ContSrv::ContRes_Success)
        return JOB::Result_Success;
    if (result == ContSrv::ContRes_DoNothing)
        return JOB::Result_DoNothing;
    return JOB::Result_MixingVoiceContentsError;
}

unsigned int JobTools::checkMixingVoiceStoreSpace(bool popup)
{
    if (work_ == nullptr)
        return JOB::Result_MixingVoiceContentsError;
    std::uint32_t used = 0;
    std::uint32_t capacity = 0;
    // Asks for the sum over all templates, not for a single one.
    if (work_->getMixingVoiceSum(ContSrv::ContType_MultiTemplate, ContSrv::ContentNumber_All, used,
                                 capacity) != ContSrv::ContRes_Success)
        return JOB::Result_MixingVoiceContentsError;
    // Success means that at least one place is free: with a capacity of 128, 127 used passes and
    // 128 is full. It does not promise room for several voices.
    if (used < capacity)
        return JOB::Result_Success;
    // `popup` lets a caller test the space silently; the answer is the same either way.
    if (popup && sendTools_ != nullptr)
        sendTools_->sendPopupMixingVoiceFull();
    return JOB::Result_MixingVoiceFullError;
}

unsigned int JobTools::checkPresenceOfMixVoiceContent(unsigned int number)
{
    if (work_ == nullptr)
        return JOB::Result_MixingVoiceContentsError;
    // Only whether the information can be had counts; what is filled in is thrown away.
    ContSrv::_ContentInfo info;
    return work_->getContentInformation(ContSrv::ContType_Voice, number, info) == ContSrv::ContRes_Success
               ? JOB::Result_Success
               : JOB::Result_MixingVoiceContentsError;
}

unsigned int JobTools::setCurrentMultiNumber(unsigned int number)
{
    // The service's result is dropped and a missing service is skipped, so the answer is success
    // in every case and tells the caller nothing about the outcome.
    if (work_ != nullptr)
        (void)work_->setCurrentMultiNumber(ContSrv::ContType_MultiTemplate, number);
    return JOB::Result_Success;
}

unsigned int JobTools::checkCopyVoiceInMultiStore()
{
    // Reports success whatever the service answers, as setCurrentMultiNumber does.
    if (work_ != nullptr)
        (void)work_->checkCopyVoiceInMultiStore();
    return JOB::Result_Success;
}

} // namespace CMA
