/*
 * The pointer of the networkable info manager singleton. The Io module
 * declares the singleton with the other engine-wide ones; the manager's
 * interface (INetworkableInfoManager) comes with the networkables and its
 * class with their module. Until that class is registered the pointer stays
 * null.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"

namespace tovi::kov2::world {

class INetworkableInfoManager;

constexpr uint32_t c_networkableInfoManagerIid = c_iidNetworkableInfoManager;
constexpr uint32_t c_networkableInfoManagerClassId = 0xcccce9fb;

extern INetworkableInfoManager* networkableInfoManager;

} // namespace tovi::kov2::world
