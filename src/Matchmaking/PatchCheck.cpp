/*
 * Asks the web services about versions, usage and download mirrors, and turns their text replies
 * into callback calls. Every public request builds a PendingCheck and hands it to startCheck,
 * which either runs it to its end at once or parks it in g_pendingChecks for think() to drive. In
 * both modes the answer arrives through onCheckReply, which parses the body and calls back. The
 * parsers readVersionReply and readMirrorList touch no shared state. Requests that were parked
 * make no progress unless think() is called.
 */
#include "Matchmaking/PatchCheck.h"

#include <cstdlib>
#include <memory>

#include "Engine/Core/DebugMessage.h"
#include "Matchmaking/HttpClient.h"
#include "Matchmaking/ListingKit.h"
#include "Matchmaking/ListingSettings.h"

namespace tovi::matchmaking {

using kov2::DebugMessage;
using kov2::DTWarning;

namespace {

constexpr size_t c_maxReplyValue = 255;
constexpr size_t c_maxDownloadAddress = 100;
constexpr size_t c_maxMirrorLine = 255;
constexpr size_t c_maxSecondLine = 63;

constexpr const char* c_patchCheckSource = "Matchmaking\\PatchCheck";

// The values index c_checkNames, so a new kind needs its name at the same position there.
enum CheckKind { CKVersion, CKUsage, CKMirrors };
constexpr const char* c_checkNames[] = {"Version check", "Usage report", "Mirror list"};

// One request with everything its answer needs. The request keeps a raw pointer to this object as
// its param, so the object must stay at one address until the request is done; holding it by
// unique_ptr keeps that true when g_pendingChecks reallocates.
struct PendingCheck {
    CheckKind kind = CKVersion;
    PatchCheck::VersionCallback versionCallback = nullptr;
    PatchCheck::MirrorsCallback mirrorsCallback = nullptr;
    int fileId = 0;
    void* param = nullptr;
    std::unique_ptr<HttpRequest> request;
    bool finished = false;
};

std::vector<std::unique_ptr<PendingCheck>> g_pendingChecks;

// The value after "\key\" (its first occurrence), up to the next backslash.
bool replyValue(std::string_view body, const char* key, std::string& value)
{
    // The closing backslash is part of the marker, so looking for "newver" does not stop at
    // "\newvername\". A key that is present with nothing after it still counts as found and gives
    // an empty value.
    const std::string marker = std::string("\\") + key + "\\";
    const size_t at = body.find(marker);
    if (at == std::string_view::npos)
        return false;
    const size_t start = at + marker.size();
    // Without a further backslash find gives npos, and the minimum turns that into the end of the
    // body.
    const size_t end = std::min(body.find('\\', start), body.size());
    value = std::string(body.substr(start, std::min(end - start, c_maxReplyValue)));
    return true;
}

// Reads leading digits and gives 0 for text without a number: "12abc" gives 12. Larger values are
// clamped before the cast to int, so "99999999999" gives 2147483647.
int replyNumber(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return int(std::max<long>(std::min<long>(value, 2147483647L), -2147483647L));
}

bool isMirrorSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Leading white space skipped, then up to CR, LF or the end; an empty rest
// or a line over 255 characters ends the reading.
bool readMirrorLine(std::string_view body, size_t& at, std::string& line)
{
    while (at < body.size() && isMirrorSpace(body[at]))
        ++at;
    const size_t end = std::min(body.find_first_of("\r\n", at), body.size());
    if (end == at || end - at > c_maxMirrorLine)
        return false;
    line = std::string(body.substr(at, end - at));
    // Stays on the line break itself; the next call skips it as white space, which is also why
    // blank lines vanish.
    at = end;
    return true;
}

// The paths appended to the result start with a slash, so trailing ones are removed here to avoid
// a double slash in the request.
std::string serviceBase(const std::string& setting)
{
    std::string base = setting;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

// The text pointers handed over belong to the reply and are valid only during the callback; a
// receiver that needs them later must copy them.
void answerVersion(const PendingCheck& check, const VersionReply& reply)
{
    if (check.versionCallback != nullptr)
        check.versionCallback(reply.newVersion, reply.mandatory, reply.name.c_str(), reply.fileId,
                              reply.downloadAddress.c_str(), check.param);
}

void answerMirrors(const PendingCheck& check, const MirrorList& list)
{
    if (check.mirrorsCallback == nullptr)
        return;
    if (!list.success) {
        check.mirrorsCallback(check.fileId, 0, nullptr, nullptr, 0, nullptr, nullptr, check.param);
        return;
    }
    // The callback takes plain arrays, so these collect pointers into the list's strings. Both are
    // built in step, keeping entry i of one paired with entry i of the other, and they end with
    // this call.
    std::vector<const char*> first, second;
    for (size_t i = 0; i < list.firstParts.size(); ++i) {
        first.push_back(list.firstParts[i].c_str());
        second.push_back(list.secondParts[i].c_str());
    }
    // A list that was read but holds no mirrors still reports success 1, with count 0; data() of
    // an empty vector may then be null.
    check.mirrorsCallback(check.fileId, 1, list.firstLine.c_str(), list.secondLine.c_str(), int(first.size()),
                          first.data(), second.data(), check.param);
}

void onCheckReply(bool success, const std::string& body, const std::string& failure, void* param)
{
    auto& check = *static_cast<PendingCheck*>(param);
    // Only marks the check. It must not be destroyed here, because the request that is calling
    // back belongs to it; think() or startCheck drops it afterwards.
    check.finished = true;
    if (!success)
        DebugMessage(DTWarning, c_patchCheckSource, __LINE__) << c_checkNames[check.kind] << ": " << failure;
    // A failure passes a default-built reply, whose zeros and empty texts mean "nothing new". A
    // usage report matches neither branch, so its reply body is ignored.
    if (check.kind == CKVersion)
        answerVersion(check, success ? readVersionReply(body) : VersionReply());
    else if (check.kind == CKMirrors)
        answerMirrors(check, success ? readMirrorList(body) : MirrorList());
}

// A request that cannot start answers 0. In blocking mode its caller would
// otherwise never hear back, so it answers "no new version" (or a failed
// list) first.
int startCheck(std::unique_ptr<PendingCheck> check, const std::string& base, const std::string& path, int blocking)
{
    // An empty setting skips the start and leaves the request null, so it shares the failure path
    // below with an address that is refused.
    if (!base.empty())
        check->request = HttpRequest::start(serviceBase(base) + path, &onCheckReply, check.get());
    if (check->request == nullptr) {
        if (blocking)
            onCheckReply(false, "", base.empty() ? "no address set" : "\"" + base + "\" is no http:// address to ask",
                         check.get());
        return 0;
    }
    if (blocking) {
        // The callback runs inside this call, and the check is released on return. It never enters
        // g_pendingChecks, so pendingRequests() does not count it.
        check->request->runToEnd();
        return 1;
    }
    g_pendingChecks.push_back(std::move(check));
    return 1;
}

std::string motdQuery(const char* page, int userId, int productId, const char* versionId, int distributionId)
{
    return std::string("/motd/") + page + "?userid=" + std::to_string(userId) +
           "&productid=" + std::to_string(productId) + "&versionuniqueid=" + percentEncode(versionId) +
           "&distid=" + std::to_string(distributionId) + "&uniqueid=" + percentEncode(uniqueInstallId());
}

int versionCheck(const std::string& path, const char* versionId, PatchCheck::VersionCallback callback, int blocking,
                 void* param)
{
    if (versionId == nullptr || callback == nullptr)
        return 0;
    auto check = std::make_unique<PendingCheck>();
    check->kind = CKVersion;
    check->versionCallback = callback;
    check->param = param;
    return startCheck(std::move(check), readListingSettings().versionService, path, blocking);
}

} // namespace

// "newver" decides first: when it is missing, zero or not a number, the other keys are not read
// and the defaults stand. For "\newver\1\lockout\0\fpfileid\42" the result is newVersion 1,
// mandatory 0 and fileId 42, with name and address left empty.
VersionReply readVersionReply(std::string_view body)
{
    VersionReply reply;
    std::string value;
    if (!replyValue(body, "newver", value) || replyNumber(value) == 0)
        return reply;
    reply.newVersion = 1;
    reply.mandatory = replyValue(body, "lockout", value) && replyNumber(value) != 0 ? 1 : 0;
    if (replyValue(body, "fpfileid", value))
        reply.fileId = replyNumber(value);
    if (replyValue(body, "newvername", value))
        reply.name = value;
    if (replyValue(body, "dlurl", value))
        reply.downloadAddress = value.substr(0, c_maxDownloadAddress);
    return reply;
}

MirrorList readMirrorList(std::string_view body)
{
    MirrorList list;
    size_t at = 0;
    if (!readMirrorLine(body, at, list.firstLine) || !readMirrorLine(body, at, list.secondLine)) {
        // The first line may already be filled when the second one fails, so the list is reset to
        // return nothing half read.
        list = MirrorList();
        return list;
    }
    list.secondLine.resize(std::min(list.secondLine.size(), c_maxSecondLine));
    std::string line;
    // The count is tested before reading, so nothing past the 32nd mirror is looked at. A line
    // over the length limit ends the list early, but the mirrors read so far are kept and the list
    // still succeeds.
    while (int(list.firstParts.size()) < PatchCheck::c_maxMirrors && readMirrorLine(body, at, line)) {
        // Splits at the first tab only, so "a\tb\tc" gives "a" and "b\tc".
        const size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        list.firstParts.push_back(line.substr(0, tab));
        list.secondParts.push_back(line.substr(tab + 1));
    }
    list.success = true;
    return list;
}

int PatchCheck::checkForUpdates(int productId, const char* versionId, int distributionId, VersionCallback callback,
                                int blocking, void* param)
{
    // Tested here as well as in versionCheck, because the id is encoded into the path before
    // versionCheck sees it.
    if (versionId == nullptr)
        return 0;
    const std::string path = "/motd/vercheck.asp?productid=" + std::to_string(productId) +
                             "&versionuniqueid=" + percentEncode(versionId) +
                             "&distid=" + std::to_string(distributionId);
    return versionCheck(path, versionId, callback, blocking, param);
}

// Differs from the overload above in what it sends: the user id and the install's unique id go
// along through motdQuery.
int PatchCheck::checkForUpdates(int userId, int productId, const char* versionId, int distributionId,
                                VersionCallback callback, int blocking, void* param)
{
    if (versionId == nullptr)
        return 0;
    return versionCheck(motdQuery("vercheck.asp", userId, productId, versionId, distributionId), versionId, callback,
                        blocking, param);
}

// Has no callback, so a return of 1 without blocking says only that the request was started.
int PatchCheck::trackUsage(int userId, int productId, const char* versionId, int distributionId, int blocking)
{
    if (versionId == nullptr)
        return 0;
    auto check = std::make_unique<PendingCheck>();
    check->kind = CKUsage;
    return startCheck(std::move(check), readListingSettings().versionService,
                      motdQuery("motd.asp", userId, productId, versionId, distributionId), blocking);
}

int PatchCheck::getFileMirrors(int fileId, MirrorsCallback callback, int blocking, void* param)
{
    if (callback == nullptr)
        return 0;
    auto check = std::make_unique<PendingCheck>();
    check->kind = CKMirrors;
    check->mirrorsCallback = callback;
    check->fileId = fileId;
    check->param = param;
    return startCheck(std::move(check), readListingSettings().downloadSite,
                      "/dlfileraw.asp?file=" + std::to_string(fileId), blocking);
}

// A callback may start another request; it waits for the next think.
void PatchCheck::think()
{
    // The count is taken once because a callback may append to the vector. Indexing anew on each
    // turn stays valid after a reallocation, where an iterator would not.
    const size_t count = g_pendingChecks.size();
    for (size_t i = 0; i < count; ++i)
        g_pendingChecks[i]->request->think();
    // Finished checks are erased only after the loop, when no request is still on the call stack.
    std::erase_if(g_pendingChecks, [](const std::unique_ptr<PendingCheck>& check) { return check->finished; });
}

// Counts requests started without blocking; one that has finished is still counted inside its own
// callback.
int PatchCheck::pendingRequests() { return int(g_pendingChecks.size()); }

int checkVersion(int productId, const char* versionText, int distributionId, PatchCheck::VersionCallback callback,
                 int blocking, void* param)
{
    return PatchCheck::checkForUpdates(productId, versionText, distributionId, callback, blocking, param);
}

} // namespace tovi::matchmaking
