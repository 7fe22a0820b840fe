#include "TwLumo/Style.h"

#include "TwLumo/FieldStream.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(Style, Object, "tovi::lumo::Style")
LUMO_DEFINE_CLASS(Tree, Object, "tovi::lumo::Tree")

bool Style::streamFields(System* system, FieldStream* stream)
{
    return Object::streamFields(system, stream) && stream->font(system, &m_font, "Font handle");
}

} // namespace tovi::lumo
