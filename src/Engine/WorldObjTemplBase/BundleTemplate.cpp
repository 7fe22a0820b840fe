/*
 * Keeps an ordered list of child entries, each a template name with a matrix, and turns it into
 * live children when a Bundle is constructed. Names are resolved at build time, and a child that
 * is itself a bundle builds its own children through the same path, so the build is recursive.
 * Loops are refused when an entry is added and cut again while building. An entry's position in
 * the list is its identity: the setters take it, and each built child carries it so that its entry
 * can be found later.
 */
#include "Engine/WorldObjTemplBase/BundleTemplate.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/Bundle.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"

namespace tovi::kov2::world {

namespace {

const char* const c_bundleTemplateSource = "Engine\\WorldObjTemplBase\\BundleTemplate";
const char* const c_separator = "rem -------------------------------------\n";

// The child template of an entry: with random geometries, the name followed
// by the next variant of the shared counter.
std::string childTemplateName(const BundleChildEntry& entry)
{
    // The counter is shared by all entries of all templates, so the variants follow the order of
    // building, not the entry. With a count of 3 and the counter at 2, this call appends 3; the
    // next reaches 4, wraps to 1 and appends 1.
    if (entry.randomGeometries <= 0)
        return entry.templateName;
    int32_t& counter = BundleTemplate::randomGeometryCounter();
    if (++counter > entry.randomGeometries)
        counter = 1;
    return entry.templateName + std::to_string(counter);
}

bool isPlayerObject(IObject* object) { return dynamic_cast<PlayerObjectBase*>(object) != nullptr; }

BundleTemplate* asBundleTemplate(IObjectTemplate* objectTemplate) { return dynamic_cast<BundleTemplate*>(objectTemplate); }

// The bundle templates whose children are being built, outermost first: a
// child template already among them would build itself without end.
std::vector<const BundleTemplate*>& templatesBeingBuilt()
{
    // One list per thread, so builds on different threads do not take each other's templates for a
    // loop.
    thread_local std::vector<const BundleTemplate*> building;
    return building;
}

// Keeps the list in step with the recursion: the destructor removes the template however the build
// loop is left. It can't be copied, because a second destructor would remove an entry belonging to
// an outer build.
class BuildScope {
public:
    explicit BuildScope(const BundleTemplate* bundleTemplate) { templatesBeingBuilt().push_back(bundleTemplate); }
    ~BuildScope() { templatesBeingBuilt().pop_back(); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

// Compares template objects, not names. A template that is not a bundle, or null, gives false, as
// it can't be part of a loop.
bool isBeingBuilt(IObjectTemplate* objectTemplate)
{
    const BundleTemplate* bundleTemplate = asBundleTemplate(objectTemplate);
    const std::vector<const BundleTemplate*>& building = templatesBeingBuilt();
    return bundleTemplate != nullptr && std::find(building.begin(), building.end(), bundleTemplate) != building.end();
}

// Rounded to the nearest thousandth as saved, halves away from zero, so that
// -2 stays -2 (rounding up from the truncated value would write -1.999 and
// move the child a little with every save). Negative zero reads "0".
Vec3 roundedToThousandths(const Vec3& v)
{
    auto round = [](float c) { return std::round(c * 1000.0f) * 0.001f + 0.0f; };
    return Vec3(round(v.x), round(v.y), round(v.z));
}

} // namespace

// A single index shared by all bundle templates, which addTemplate moves to the entry it has just
// added.
int32_t& BundleTemplate::currentChildIndex()
{
    static int32_t index = 0;
    return index;
}

int32_t& BundleTemplate::randomGeometryCounter()
{
    static int32_t counter = 0;
    return counter;
}

IBase* BundleTemplate::queryInterface(uint32_t iid)
{
    // The cast chooses the IBase that belongs to BundleChildList. getChildRelativeMatrix casts the
    // result straight back to that type, so returning another base of this object would give it a
    // wrong pointer.
    if (iid == BundleChildList::c_iid)
        return static_cast<BundleChildList*>(this);
    return SimpleObjectTemplate::queryInterface(iid);
}

IObjectTemplate* BundleTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return SimpleObjectTemplate::queryImplementation(classId);
}

IObject* BundleTemplate::createObject() { return new Bundle(this); }

// ---- The child list ----

bool BundleTemplate::isReachableFrom(const std::string& name)
{
    if (objectTemplateManager == nullptr)
        return false;
    // Depth first through the child entries by name; each template once.
    std::set<IObjectTemplate*> visited;
    std::vector<IObjectTemplate*> pending = {objectTemplateManager->getTemplateByName(name)};
    while (!pending.empty()) {
        IObjectTemplate* objectTemplate = pending.back();
        pending.pop_back();
        // Names without a template arrive as null and are dropped. The visited set also ends the
        // walk when the entries already contain a loop that does not pass through this template.
        if (objectTemplate == nullptr || !visited.insert(objectTemplate).second)
            continue;
        BundleTemplate* bundleTemplate = asBundleTemplate(objectTemplate);
        if (bundleTemplate == this)
            return true;
        if (bundleTemplate == nullptr)
            continue;
        for (const std::unique_ptr<BundleChildEntry>& entry : bundleTemplate->m_children)
            pending.push_back(objectTemplateManager->getTemplateByName(entry->templateName));
    }
    return false;
}

int32_t BundleTemplate::addTemplate(const std::string& name)
{
    // The direct name comparison refuses a template as its own child even if the manager can't
    // find it by name. A name that has no template yet is accepted, since it is looked up again at
    // each build.
    if (equalsNoCase(name, m_name) || isReachableFrom(name)) {
        DebugMessage(DTWarning, c_bundleTemplateSource, __LINE__)
            << m_name << " addTemplate " << name << " refused: it holds " << m_name;
        return -1;
    }
    std::unique_ptr<BundleChildEntry> entry = createChildEntry();
    entry->templateName = name;
    m_children.push_back(std::move(entry));
    currentChildIndex() = getTemplateCount() - 1;
    return currentChildIndex();
}

void BundleTemplate::removeTemplate(int32_t index)
{
    // Later entries move down by one: after removing index 1 of four, the former 2 and 3 are 1 and
    // 2.
    if (isValidIndex(index))
        m_children.erase(m_children.begin() + index);
}

const BundleChildEntry* BundleTemplate::getChildEntry(int32_t index) const
{
    return isValidIndex(index) ? m_children[static_cast<size_t>(index)].get() : nullptr;
}

void BundleTemplate::setChildMatrix(const Mat4& matrix, int32_t index)
{
    if (isValidIndex(index))
        m_children[static_cast<size_t>(index)]->matrix = matrix;
}

std::string BundleTemplate::getTemplateName(int32_t index)
{
    const BundleChildEntry* entry = getChildEntry(index);
    return entry != nullptr ? entry->templateName : std::string();
}

const Mat4& BundleTemplate::getChildMatrix(int32_t index)
{
    const BundleChildEntry* entry = getChildEntry(index);
    return entry != nullptr ? entry->matrix : Mat4::identity();
}

void BundleTemplate::setChildRandomGeometries(int32_t count, int32_t index)
{
    if (isValidIndex(index))
        m_children[static_cast<size_t>(index)]->randomGeometries = count;
}

void BundleTemplate::setChildPosition(const Vec3& position, int32_t index)
{
    // Row 3 holds the translation, so the rotation rows stay as they are.
    if (isValidIndex(index))
        m_children[static_cast<size_t>(index)]->matrix.setRow(3, position);
}

void BundleTemplate::setChildRotation(const Vec3& yawPitchRoll, int32_t index)
{
    // Angles arrive in degrees and the matrix takes radians: a yaw of 90 is passed on as about
    // 1.571.
    if (isValidIndex(index))
        m_children[static_cast<size_t>(index)]->matrix.setRotationYawPitchRoll(yawPitchRoll * c_degToRad);
}

Vec3 BundleTemplate::getChildPosition(int32_t index)
{
    const BundleChildEntry* entry = getChildEntry(index);
    return entry != nullptr ? entry->matrix.getTranslation() : Vec3();
}

Vec3 BundleTemplate::getChildRotation(int32_t index)
{
    const BundleChildEntry* entry = getChildEntry(index);
    // Adding zero turns a negative zero angle into "0" for the console.
    return entry != nullptr ? getRotationFromMatrix(entry->matrix) + Vec3() : Vec3();
}

std::string BundleTemplate::listChildren()
{
    std::string text;
    for (size_t i = 0; i < m_children.size(); ++i)
        text += std::to_string(i) + " " + m_children[i]->templateName + "\n";
    return text;
}

// ---- Building ----

void BundleTemplate::addBundleChildren(Bundle* bundle)
{
    // Tested before this template joins the list, so the size counts only the bundles around it.
    // The bundle itself still exists, just without children.
    if (templatesBeingBuilt().size() >= c_maxBuildDepth) {
        DebugMessage(DTWarning, c_bundleTemplateSource, __LINE__)
            << m_name << " is nested deeper than " << c_maxBuildDepth << " levels: its children are left out";
        return;
    }
    BuildScope scope(this);
    for (size_t i = 0; i < m_children.size(); ++i) {
        const BundleChildEntry& entry = *m_children[i];
        IObjectTemplate* childTemplate =
            objectTemplateManager != nullptr ? objectTemplateManager->getTemplateByName(childTemplateName(entry))
                                             : nullptr;
        if (childTemplate == nullptr) {
            DebugMessage(DTError, c_bundleTemplateSource, __LINE__)
                << m_name << " addBundleChilds() template not found:" << entry.templateName;
            // One missing template costs only its own child; the remaining entries are still
            // built, and they keep their own indexes.
            continue;
        }
        // Entries that became a loop after they were added (random variants,
        // templates made again under an old name) are cut here.
        if (isBeingBuilt(childTemplate)) {
            DebugMessage(DTWarning, c_bundleTemplateSource, __LINE__)
                << m_name << " child " << childTemplate->getName() << " left out: it holds " << m_name;
            continue;
        }
        // For a bundle template this constructs a Bundle, whose constructor calls
        // addBundleChildren again. The loop check above therefore has to come first, while the
        // scope still lists this template.
        IObject* child = childTemplate->createObject();
        if (child == nullptr)
            continue;
        if (!isPlayerObject(child)) {
            DebugMessage(DTAssert, c_bundleTemplateSource, __LINE__, "playChild") << "Child must be a player object!";
            // The world owns what a template creates: an unused child goes at once.
            child->destroy();
            continue;
        }
        // Records the entry index that Bundle::setTeam and getChildRelativeMatrix read back.
        // Skipped entries leave gaps: if entry 1 fails, the children carry 0 and 2.
        child->setPlayerByteA(static_cast<uint8_t>(i));
        bundle->addChild(child);
        child->setMatrix(entry.matrix);
        // Runs last, so that init finds the child with its index, parent and matrix already in
        // place.
        child->init();
    }
}

// ---- Saving ----

bool BundleTemplate::saveChildEntry(const BundleChildEntry& entry, IStream* stream)
{
    std::string text;
    LineWriter line(text);
    line.text("ObjectTemplate.addTemplate", entry.templateName);
    Vec3 position = entry.matrix.getTranslation();
    if (isNotNearZero(position))
        line.vector("ObjectTemplate.setPosition", roundedToThousandths(position));
    // Decided on the rotation's own angles: a rotated child at the bundle's
    // origin keeps its rotation when the lines are read back.
    Vec3 rotation = getRotationFromMatrix(entry.matrix);
    if (isNotNearZero(rotation))
        line.vector("ObjectTemplate.setRotation", roundedToThousandths(rotation));
    return writeBlock(stream, text);
}

bool BundleTemplate::save(IStream* stream)
{
    // The base template's lines come before the children. The first failed write ends the save
    // with false, leaving what was already written in the stream.
    if (!SimpleObjectTemplate::save(stream))
        return false;
    if (m_children.empty())
        return true;
    if (!writeBlock(stream, c_separator))
        return false;
    for (const std::unique_ptr<BundleChildEntry>& entry : m_children)
        if (!saveChildEntry(*entry, stream))
            return false;
    return writeBlock(stream, c_separator);
}

// Gives the placement stored in the parent's template, not the object's present matrix, so it does
// not follow a part that has moved since it was built. Without a parent, or with a parent whose
// template has no child list, the result is the identity.
const Mat4& getChildRelativeMatrix(IObject* object)
{
    IObject* parent = object != nullptr ? object->getParent() : nullptr;
    IObjectTemplate* parentTemplate = parent != nullptr ? parent->getTemplate() : nullptr;
    auto* list = parentTemplate != nullptr
                     ? static_cast<BundleChildList*>(parentTemplate->queryInterface(BundleChildList::c_iid))
                     : nullptr;
    if (list == nullptr)
        return Mat4::identity();
    // An index beyond the list, as on a child added by other code, also gives the identity.
    return list->getChildMatrix(object->getPlayerByteA());
}

} // namespace tovi::kov2::world
