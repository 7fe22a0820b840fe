/*
 * Refuses every read with a logged warning and moves the stream on by nothing.
 */
#include "TWMultiPlayer/NullStreamManager.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"

namespace tovi::tw {

namespace {
constexpr const char* c_nullStreamManagerSource = "TWMultiPlayer\\NullStreamManager";
}

bool NullStreamManager::read(kov2::BitStream&)
{
    kov2::DebugMessage(kov2::DTWarning, c_nullStreamManagerSource, __LINE__) << kov2::formatString(
        "Conn %d: no reader for the part of stream manager %d", int(m_connectionId), int(m_id));
    // The failure is stored as well as returned: hasFailed reports it until forgetFailedRead
    // clears it.
    m_failed = c_failed;
    return false;
}

} // namespace tovi::tw
