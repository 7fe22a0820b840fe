#include "TwLumo/Object.h"

#include "TwLumo/FieldStream.h"
#include "TwLumo/LumoString.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(Object, RuntimeObject, "tovi::lumo::Object")

bool Object::setName(const char*) { return false; }
bool Object::onCreate(System*) { return true; }
bool Object::visitRelease(System* system, FieldStream* stream) { return streamFields(system, stream); }
bool Object::streamFields(System*, FieldStream*) { return true; }
bool Object::read(System* system, IStream* stream) { return streamFields(system, stream); }
bool Object::write(System* system, OStream* stream) { return streamFields(system, stream); }
bool Object::visitRelink(System* system, FieldStream* stream) { return streamFields(system, stream); }

ObjectName::~ObjectName() { freeString(&m_name); }

bool ObjectName::set(const char* name) { return replaceString(&m_name, name); }

} // namespace tovi::lumo
