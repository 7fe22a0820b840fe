/*
 * PatchCheck: the listing service's web requests about the product. The
 * version check asks the version service (ListingVersionService) whether a
 * newer version exists, usage tracking reports one use, and the mirror list
 * asks the download site (ListingDownloadSite) where a file can be had.
 * Each answer reaches its callback once; a failed request (no service set,
 * no connection, an error status, a malformed reply) answers as "no new
 * version" or as a failed mirror list. With the blocking flag the call
 * returns after its callback ran; otherwise think() drives the requests:
 *
 *     checkVersion(10075, "Halvo 1.0", 690, &onVersion, 1, this);   // onVersion(newVersion, ..., url, this)
 *
 * Replies are read within bounds (HttpClient.h and the texts' limits
 * below); an offered download address is only handed to the callback.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovi::matchmaking {

class PatchCheck {
public:
    using VersionCallback = void (*)(int newVersion, int mandatory, const char* versionName, int fileId,
                                     const char* downloadAddress, void* param);
    using MirrorsCallback = void (*)(int fileId, int success, const char* firstLine, const char* secondLine, int count,
                                     const char* const* firstParts, const char* const* secondParts, void* param);

    static constexpr int c_maxMirrors = 32;

    // 0 when the version id or the callback is missing or the request cannot
    // be started (blocking: after answering "no new version"), else 1.
    static int checkForUpdates(int productId, const char* versionId, int distributionId, VersionCallback callback,
                               int blocking, void* param);
    static int checkForUpdates(int userId, int productId, const char* versionId, int distributionId,
                               VersionCallback callback, int blocking, void* param);
    static int trackUsage(int userId, int productId, const char* versionId, int distributionId, int blocking);
    static int getFileMirrors(int fileId, MirrorsCallback callback, int blocking, void* param);
    // Advances the requests started without blocking.
    static void think();
    static int pendingRequests();
};

// Hands its arguments to PatchCheck::checkForUpdates.
int checkVersion(int productId, const char* versionText, int distributionId, PatchCheck::VersionCallback callback,
                 int blocking, void* param);

// What a version reply says ("\newver\1\newvername\..."): keys looked up
// anywhere in the body, values cut to 255 characters (the address to 100).
struct VersionReply {
    int newVersion = 0;
    int mandatory = 0;
    std::string name;
    int fileId = 0;
    std::string downloadAddress;
};
VersionReply readVersionReply(std::string_view body);

// A mirror list: two lines, then lines "<first part>\t<second part>", at
// most c_maxMirrors of them (lines without a tab do not count).
struct MirrorList {
    bool success = false;
    std::string firstLine;
    std::string secondLine;
    std::vector<std::string> firstParts;
    std::vector<std::string> secondParts;
};
MirrorList readMirrorList(std::string_view body);

} // namespace tovi::matchmaking
