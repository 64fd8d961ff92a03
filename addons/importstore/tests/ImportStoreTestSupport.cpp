#include "ImportStoreTestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>

#include <cstring>

namespace ImportStoreTestSupport
{

ImportMemAPI::ImportMemAPI() : R7QIMemAPI(Bare{}) {}

ImportMemAPI::~ImportMemAPI() = default;

std::vector<std::string> ImportMemAPI::events(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& event : m_log)
        if (event.rfind(prefix, 0) == 0)
            found.push_back(event);
    return found;
}

int ImportMemAPI::value(short element, short param, short channel) const
{
    const auto found = m_values.find({element, param, channel});
    return found == m_values.end() ? 0 : found->second;
}

int ImportMemAPI::MAPI_getIndParam(short element, short param, short channel, bool, int* error) const
{
    if (error)
        *error = 0;
    return value(element, param, channel);
}

int ImportMemAPI::MAPI_setIndParam(short element, short param, short channel, int value, unsigned int,
                                   EPostAction)
{
    m_log.push_back("set " + std::to_string(element) + "/" + std::to_string(param) + "/" +
                    std::to_string(channel) + "=" + std::to_string(value));
    m_values[{element, param, channel}] = value;
    return 0;
}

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

int ImportMemAPI::MAPI_assignServer(QObject*, int, int, int)
{
    m_log.push_back("assignServer");
    return 0;
}

int ImportMemAPI::MAPI_cancelCompare()
{
    m_log.push_back("cancelCompare");
    return 0;
}

int ImportMemAPI::MAPI_cancelLibrary()
{
    m_log.push_back("cancelLibrary");
    return 0;
}

int ImportMemAPI::MAPI_lockMenuBar(bool lock)
{
    m_log.push_back(std::string("lockMenuBar ") + (lock ? "1" : "0"));
    m_locks += lock ? 1 : -1;
    return m_locks;
}

int ImportMemAPI::MAPI_hideInformation()
{
    m_log.push_back("hideInformation");
    return 0;
}

int ImportMemAPI::MAPI_storeSystem()
{
    m_log.push_back("storeSystem");
    return storeSystemResult;
}

int ImportMemAPI::MAPI_getVoiceList(QMap<unsigned int, QMap<unsigned int, QString>>& voices)
{
    voices = voiceList;
    return 0;
}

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

int ImportMemAPI::MAPI_setBankVoiceParam(const char* name, QByteArray& block, VoiceBank::Bank bank,
                                         int number)
{
    m_log.push_back("setBankVoiceParam " + std::to_string(bank) + "/" + std::to_string(number));
    if (!name || (bank == failBank && number == failNumber))
        return static_cast<int>(0x80000008u);
    written.push_back({name, block, bank, number});
    return 0;
}

int ImportMemAPI::MAPI_synchronousBulkSendStart()
{
    m_log.push_back("bulkSend");
    ++bulkRuns;
    sentVoices = static_cast<int>(written.size());
    return 0;
}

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

int FakeClientServices::CS_mainWidget(QWidget** widget)
{
    if (!widget || fail)
        return kFail;
    *widget = main;
    return 0;
}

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

void flushEvents()
{
    for (int i = 0; i < 3; ++i)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QAction* shortcutAction(QWidget* widget, const QString& keys)
{
    for (QAction* action : widget->actions())
        if (action->shortcut() == QKeySequence(keys))
            return action;
    return nullptr;
}

} // namespace ImportStoreTestSupport
