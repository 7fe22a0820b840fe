/*
 * Drops the start requests or hands them out one per call, clearing each as it is returned, so
 * repeated calls reach None.
 */
#include "TWMainNewRend/StartRequests.h"

namespace tovi::tw {

void StartRequests::reset()
{
    // 0 already counts as a menu in takeFirst, so no menu needs -1.
    interfaceId = -1;
    continueSkirmish = false;
    continueCampaign = false;
    join = false;
    hostServer = false;
}

StartRequests::Kind StartRequests::takeFirst()
{
    bool* const flags[] = {&continueSkirmish, &continueCampaign, &join, &hostServer};
    const Kind kinds[] = {ContinueSkirmish, ContinueCampaign, Join, Host};
    for (int i = 0; i < 4; ++i) {
        if (*flags[i]) {
            *flags[i] = false;
            return kinds[i];
        }
    }
    if (interfaceId < 0)
        return None;
    interfaceId = -1;
    return Interface;
}

} // namespace tovi::tw
