/*
 * Makes Light objects and saves their template as the simple object lines followed by the ambient
 * colour.
 */
#include "Engine/WorldObjTemplFx/Light.h"

#include "Engine/WorldObjTemplBase/TemplateLines.h"

namespace tovi::kov2::world {

IObjectTemplate* LightTemplate::queryImplementation(uint32_t classId)
{
    return classId == c_classId ? this : SimpleObjectTemplate::queryImplementation(classId);
}

IObject* LightTemplate::createObject() { return new Light(this); }

bool LightTemplate::save(IStream* stream)
{
    // A failed base save ends here, so the ambient line is not written on its own.
    if (!SimpleObjectTemplate::save(stream))
        return false;
    std::string text;
    LineWriter(text).vector("ObjectTemplate.setAmbient", m_ambient);
    return writeBlock(stream, text);
}

} // namespace tovi::kov2::world
