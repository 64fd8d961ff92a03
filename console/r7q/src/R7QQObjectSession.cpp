// The editor QObject's document session: the edit flags, the compare reference and the switches that a new,
// loaded or erased document starts from.
#include "memapi/EditorAddresses.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"

namespace r7q_session
{
// kEditFlag (219): kAll 1, kGlobal 2, kMulti 3, kVoice 4 (one per part), kVST 5.
constexpr short kDocumentFlags[] = {1, 2, 3, 5};
constexpr short kVoiceFlag = 4;
// kMultiPartParam8 (50) kInsertionSwitch (55) and kArpeggioPartParam8 (56) kSwitch (1), one per part.
constexpr short kInsertionSwitch = 55;
constexpr short kArpeggioSwitch = 1;
constexpr unsigned int kAllBits = 0xFFFFFFFFu;
using EditorAddresses::kArpeggioPartParam8;
using EditorAddresses::kEditFlag;
using EditorAddresses::kMultiPartParam8;
} // namespace r7q_session

void R7QQObject::clearAllEditFlags()
{
    namespace session = r7q_session;
    for (short flag : session::kDocumentFlags)
        (void)m_api->MAPI_setIndParam(session::kEditFlag, flag, 0, 0, session::kAllBits,
                                      IMemAPI::ePostUpdate);
    for (short part = 0; part < 16; ++part)
        (void)m_api->MAPI_setIndParam(session::kEditFlag, session::kVoiceFlag, part, 0, session::kAllBits,
                                      IMemAPI::ePostUpdate);
    // The part flags kept in the snapshot of the mode not shown go too.
    m_api->clearSavedVoiceFlags();
}

void R7QQObject::initialAllCompareData()
{
    (void)m_api->MAPI_initialMultiParam();
}

void R7QQObject::clearInsEffArpSw()
{
    namespace session = r7q_session;
    for (short part = 0; part < 16; ++part)
    {
        (void)m_api->MAPI_setIndParam(session::kMultiPartParam8, session::kInsertionSwitch, part, 0,
                                      session::kAllBits, IMemAPI::ePostUpdate);
        (void)m_api->MAPI_setIndParam(session::kArpeggioPartParam8, session::kArpeggioSwitch, part, 0,
                                      session::kAllBits, IMemAPI::ePostUpdate);
    }
}

void R7QQObject::DSL_eraseCurrentDocument(int)
{
    dirty = false;
    saved = false;
    fileKnown = false;
    documentName.clear();
    (void)m_api->MAPI_flushUndoBuffers();
    clearAllEditFlags();
    initialAllCompareData();
    showDocumentModified();
}
