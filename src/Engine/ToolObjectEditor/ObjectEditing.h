/*
 * The world edits the object editor and its modes share: an object copied
 * from a template in another one's place, and an object taken out of the
 * world the way the administration's Object.delete takes it.
 */
#pragma once

namespace tovi::kov2::world {
class IObject;
class IObjectTemplate;
} // namespace tovi::kov2::world

namespace tovi::kov2::geom {
class IScalable;
}

namespace tovi::kov2 {

// The scale interface of the object's geometry, null without one.
geom::IScalable* geometryScaleOf(world::IObject* object);

// A new object of the template at the source's absolute matrix, with its
// geometry scale when both have one, marked saveable and initialised into
// the world; null when the template makes none.
world::IObject* placeCopy(world::IObjectTemplate* objectTemplate, world::IObject* source);
// Removed from the world at the end of the tick.
void removeEditedObject(world::IObject* object);

} // namespace tovi::kov2
