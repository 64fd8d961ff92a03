#pragma once
// What the store tests share: a product memory API with nothing behind it that answers the voice and mixing
// lists and the parameters from tables, binds the dialogs' notifiers (mode on the instrument, online state,
// the part's voice type) so that a change "from the instrument" reaches them, and logs the stores, the
// bindings and the modal calls (as the recording memory API logs them, and the stores).

#include <QMap>
#include <QString>

#include "AddOnTestSupport.h"
#include "r7q/R7QIMemAPI.h"

namespace StoreTestSupport
{

class StoreMemAPI final : public AddOnTesting::RecordingMemAPI
{
public:
    StoreMemAPI();
    ~StoreMemAPI() override;

    using AddOnTesting::RecordingMemAPI::MAPI_assignServer;
    int MAPI_assignServer(QObject* object, int channel) const override;
    int MAPI_assignServerPart(QObject* root, int part) override;
    int MAPI_registerObserver(TMemProxyBasic*, unsigned int, TObserverProxy*) override { return 0; }
    int MAPI_unregisterObserver(TMemProxyBasic*, unsigned int) override { return 0; }
    bool MAPI_isVoiceMode() const override { return voiceMode; }
    int MAPI_getVoiceList(QMap<unsigned int, QMap<unsigned int, QString>>& voices) override;
    int MAPI_getMultiList(QMap<unsigned int, QString>& multis) override;
    int MAPI_getVoiceBankName(unsigned int bank, QString* text) override;
    int MAPI_storeVoice(VoiceBank::Bank bank, int number) override;
    int MAPI_storeMixVoice(int part, VoiceBank::Bank bank, int number) override;
    int MAPI_storeMulti(int multi) override;
    int MAPI_flushUndoBuffers() override;

    // The selected part's voice: its bank select and program number (kMultiPartVoice of that part).
    void selectVoice(int part, int msb, int lsb, int program);
    // Every place of the banks the voice list of a multi-mode editor holds, named "<n>:Voice <place>".
    void fillVoiceList();

    bool voiceMode = false;
    int storeResult = 0;
    // A bank whose name is refused (0x80000008), or none.
    int refusedBankName = -1;
    QMap<unsigned int, QMap<unsigned int, QString>> voiceList;
    QMap<unsigned int, QString> multiList;
};

using StoreMemAPIHolder = AddOnTesting::MemAPIHolder<StoreMemAPI>;

} // namespace StoreTestSupport
