/*
 * What the world needs of effect bundles (template class 38004) before the
 * effects exist: handleEvent(0) starts an effect object, handleEvent(1)
 * stops it, and the effect bundle template lists the materials the effect is
 * meant for. A spring asks its children's templates for the list:
 *
 *     auto* list = queryInterfaceAs<IEffectMaterialList>(child->getTemplate());
 *     bool meant = list != nullptr && list->hasMaterial(sand);
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"

namespace tovi::kov2::world {

constexpr int32_t c_effectEventStart = 0;
constexpr int32_t c_effectEventStop = 1;

class IEffectMaterialList : public IBase {
public:
    static constexpr uint32_t c_iid = 0x3e8f41c7;

    virtual int32_t getMaterialCount() = 0;
    virtual int32_t getMaterial(int32_t index) = 0;

    bool hasMaterial(int32_t material)
    {
        for (int32_t i = 0, n = getMaterialCount(); i < n; ++i)
            if (getMaterial(i) == material)
                return true;
        return false;
    }

protected:
    ~IEffectMaterialList() = default;
};

} // namespace tovi::kov2::world
