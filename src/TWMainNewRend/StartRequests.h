/*
 * What the command line asks the program to start with: continue a skirmish
 * or a campaign, join a server, host one or open a menu. The options fill
 * the values; once the last option is read, record marks a join that has an
 * address. The requests hold only together with "+restart 1": Setup drops
 * them with reset otherwise. At start the client takes the first request
 * that applies, in the order of Kind, and the others stay:
 *
 *     requests.joinAddress = "10.0.0.1:14567";
 *     requests.record();
 *     if (requests.takeFirst() == StartRequests::Join) ...   // join now cleared
 */
#pragma once

#include <string>

namespace tovi::tw {

struct StartRequests {
    enum Kind { None, ContinueSkirmish, ContinueCampaign, Join, Host, Interface };

    bool continueSkirmish = false;
    bool continueCampaign = false;
    std::string campaignProfile;
    int campaignId = 0;
    bool newCampaign = false;
    bool join = false;
    std::string joinAddress;
    bool joinInternet = false;
    std::string joinPassword;
    bool hostServer = false;
    // The menu to open; -1 for none.
    int interfaceId = -1;

    void record() { join = !joinAddress.empty(); }
    void reset();
    // The first request set, cleared; None when there is none.
    Kind takeFirst();
};

} // namespace tovi::tw
