/*
 * Turns MIDI sending off through the memory API for as long as the object lives and on again at
 * the end, when an active synchronizer whose editor is online also sends solo, mute and the
 * current edit buffer.
 */
#include "r7q/LateSynchronizer.h"

#include "memapi/EditorAddresses.h"
#include "r7q/EditorMidi.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"

namespace r7q_late_synchronizer
{
// The current edit buffer: the voice bulk in voice mode, the multi bulk otherwise.
constexpr int kCurrentBulk = 15;
using EditorAddresses::kEditorState;
using EditorAddresses::kOnline;
using EditorAddresses::kOnlineValue;
} // namespace r7q_late_synchronizer

LateSynchronizer::LateSynchronizer(R7QIMemAPI* api) : m_api(api)
{
    if (m_api)
        (void)m_api->MAPI_setStopSendMidi(true);
}

LateSynchronizer::~LateSynchronizer()
{
    namespace late = r7q_late_synchronizer;
    if (!m_api)
        return;
    (void)m_api->MAPI_setStopSendMidi(false);
    // Sending is already on again here, which the calls below rely on.
    if (!m_active ||
        m_api->MAPI_getIndParam(late::kEditorState, late::kOnline, 0, false, nullptr) != late::kOnlineValue)
        return;
    if (R7QQObject* editor = m_api->editorObject())
        emit editor->waitBulk(true);
    (void)m_api->MAPI_parameterChangeSend(R7QEditorMidi::kSoloAdrs);
    (void)m_api->MAPI_parameterChangeSend(R7QEditorMidi::kMuteAdrs);
    (void)m_api->MAPI_abortBulk();
    // A prepare result other than 0 sends no bulk.
    if (m_api->MAPI_prepareBulk(static_cast<Bulk::BulkType>(late::kCurrentBulk)) == 0)
        (void)m_api->MAPI_sendNextBulk();
}
