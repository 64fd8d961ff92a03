/*
 * Answers the memory API calls of the import and store windows from tables in memory, so a test
 * can set up banks and files and then read what the windows did. Lists and voice data come out of
 * voiceList and files; writes gather in written, and the bulk send that follows notes how many
 * there are. What the tables do not hold is answered with 0x80000008. The dialog seam takes the
 * place of real dialogs for as long as it lives.
 */
#include "ImportStoreTestSupport.h"

#include "contsrv/Data.h"

#include <cstring>

namespace ImportStoreTestSupport
{

ImportMemAPI::ImportMemAPI() = default;

ImportMemAPI::~ImportMemAPI() = default;

// The return value is 0 for refused parameters too, so only error tells a real minimum of 0 from a
// refusal. A null error is allowed.
int ImportMemAPI::MAPI_getIndParamMin(short element, short param, short channel, int* error) const
{
    const bool category = element == 62 && param == 1 && channel == 0;
    if (error)
        *error = category ? 0 : static_cast<int>(0x80000008u);
    return 0;
}

int ImportMemAPI::MAPI_getIndParamMax(short element, short param, short channel, int* error) const
{
    const bool category = element == 62 && param == 1 && channel == 0;
    if (error)
        *error = category ? 0 : static_cast<int>(0x80000008u);
    return category ? 17 : 0;
}

int ImportMemAPI::MAPI_storeSystem()
{
    log("storeSystem");
    return storeSystemResult;
}

int ImportMemAPI::MAPI_getVoiceList(QMap<unsigned int, QMap<unsigned int, QString>>& voices)
{
    voices = voiceList;
    return 0;
}

// An unknown path leaves the list empty, whereas MAPI_getVoiceDataFromFile leaves its output
// untouched on failure.
int ImportMemAPI::MAPI_getVoiceListFromFile(QString path, std::map<unsigned int, std::string>& voices)
{
    voices.clear();
    const auto found = files.constFind(path);
    if (found == files.cend())
        return static_cast<int>(0x80000008u);
    voices = found->entries;
    return 0;
}

int ImportMemAPI::MAPI_getVoiceDataFromFile(QString path, unsigned int number, QByteArray& voice)
{
    const auto found = files.constFind(path);
    if (found == files.cend())
        return static_cast<int>(0x80000008u);
    const auto data = found->data.find(number);
    if (data == found->data.end())
        return static_cast<int>(0x80000008u);
    voice = data->second;
    return 0;
}

int ImportMemAPI::MAPI_readVoiceFile(QString path, std::shared_ptr<ContSrv::Data>& file, QString*)
{
    // Noted before the lookup, so failed reads are listed too.
    reads.append(path);
    file.reset();
    if (!files.contains(path))
        return static_cast<int>(0x80000008u);
    file = std::make_shared<ContSrv::Data>();
    return 0;
}

int ImportMemAPI::MAPI_getVoiceListFromFileData(QString path, ContSrv::Data&,
                                                std::map<unsigned int, std::string>& voices)
{
    // The record is ignored; the path alone selects the contents.
    return MAPI_getVoiceListFromFile(path, voices);
}

int ImportMemAPI::MAPI_getVoiceDataFromFileData(QString path, ContSrv::Data&, unsigned int number,
                                                QByteArray& voice)
{
    return MAPI_getVoiceDataFromFile(path, number, voice);
}

int ImportMemAPI::MAPI_setBankVoiceParam(const char* name, QByteArray& block, VoiceBank::Bank bank,
                                         int number)
{
    // Logged before the failure check: a refused write appears in the log but not in written.
    log("setBankVoiceParam " + std::to_string(bank) + "/" + std::to_string(number));
    if (!name || (bank == failBank && number == failNumber))
        return static_cast<int>(0x80000008u);
    written.push_back({name, block, bank, number});
    return 0;
}

int ImportMemAPI::MAPI_synchronousBulkSendStart()
{
    log("bulkSend");
    ++bulkRuns;
    // A running total, not the count of this run: three writes, a send, two more and a send give 3
    // and then 5.
    sentVoices = static_cast<int>(written.size());
    return 0;
}

// Lists 4 x 128 voices, 32 drums and, outside voice mode, 16 mixings. Set voiceMode before the
// call, since it is read only here.
void ImportMemAPI::fillUserBanks()
{
    voiceList.clear();
    for (unsigned int bank : {8u, 9u, 10u, 11u})
        for (unsigned int number = 0; number < 128; ++number)
            voiceList[bank][number] = QStringLiteral("0:Init Voice");
    for (unsigned int number = 0; number < 32; ++number)
        voiceList[15][number] = QStringLiteral("Init Drum");
    if (!voiceMode)
        for (unsigned int number = 0; number < 16; ++number)
            voiceList[16][number] = QStringLiteral("Init Mixing");
    // A preset bank is listed by the memory API too; it is not a target.
    voiceList[0][0] = QStringLiteral("0:Grand Piano");
}

// Keeps the former seam for the destructor to put back, so nested seams must end in reverse order.
RecordingSeam::RecordingSeam() : m_former(NS_Utilities::setDialogSeam(this)) {}

RecordingSeam::~RecordingSeam()
{
    NS_Utilities::setDialogSeam(m_former);
}

int RecordingSeam::execMessageBox(QMessageBox& box)
{
    messages.append(box.text());
    return QMessageBox::Ok;
}

QString RecordingSeam::getOpenFileName(const QString&, const QString& folder, const QString& filter, QString*,
                                       QFileDialog::Options)
{
    ++openDialogs;
    askedFolder = folder;
    askedFilter = filter;
    return answer;
}

// Two indices give 24 bytes: 8 of token, 1 flag, 3 of padding, 4 of count and 4 for each index, in
// the machine's byte order. The count is written as given, so it may differ from the number of
// indices.
QByteArray dragData(quint64 token, bool folder, qint32 count, const QList<qint32>& indices)
{
    QByteArray data(16, '\0');
    std::memcpy(data.data(), &token, sizeof token);
    data[8] = folder ? 1 : 0;
    std::memcpy(data.data() + 12, &count, sizeof count);
    for (qint32 index : indices)
        data.append(reinterpret_cast<const char*>(&index), sizeof index);
    return data;
}

} // namespace ImportStoreTestSupport
