#include "Engine/WorldObjTemplBase/ObjectTemplateUtils.h"

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/NetworkableInfoManagerGlobal.h"
#include "Engine/World/IObject.h"
#include "Engine/World/Networkable.h"

namespace tovi::kov2::world {

namespace {

const char* const c_source = "Engine\\WorldObjTemplBase\\ObjectTemplateUtils";

} // namespace

bool createNetworkable(IObject* object, uint32_t classId)
{
    IObjectTemplate* objectTemplate = object->getTemplate();
    if (objectTemplate == nullptr || objectTemplate->getNetworkableInfo().empty())
        return true;
    if (networkableInfoManager == nullptr)
        return false;
    auto* networkable =
        static_cast<Networkable*>(classManager->createInstance(classId, Networkable::c_iid, nullptr));
    if (networkable == nullptr) {
        DebugMessage(DTWarning, c_source, __LINE__) << "Failed to create networkable";
        return false;
    }
    // Without a history the networkable could neither sample nor read.
    if (!networkable->setObject(object)) {
        DebugMessage(DTWarning, c_source, __LINE__) << "Failed to create networkable";
        networkable->clearObject();
        networkable->release();
        return false;
    }
    const std::string& name = objectTemplate->getNetworkableInfo();
    INetworkableInfo* info = networkableInfoManager->getInfoByName(name);
    if (info == nullptr) {
        DebugMessage(DTWarning, c_source, __LINE__) << "networkable info " << name << " not found!";
        networkable->clearObject();
        networkable->release();
        return false;
    }
    networkable->setInfo(info);
    object->setComponent(c_iidNetworkable, networkable);
    networkable->release();
    return true;
}

} // namespace tovi::kov2::world
