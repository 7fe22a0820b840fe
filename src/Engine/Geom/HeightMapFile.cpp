#include "Engine/Core/ClassIds.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Geom/IHeightMap.h"

namespace tovi::kov2::geom {

IHeightMapFile* heightMapFile()
{
    auto* file = queryInterfaceAs<IHeightMapFile>(heightMap);
    if (file == nullptr && classManager != nullptr) {
        classManager->setSingletonClass("HeightMap", c_classIdHeightMap);
        file = queryInterfaceAs<IHeightMapFile>(heightMap);
    }
    return file;
}

} // namespace tovi::kov2::geom
