/*
 * Poses a bundle's skeleton and moves its parts, and offers tools that write skeleton and skin
 * files from the same bone records. The template collects parts, bones and IK entries in script
 * order, mostly tied to the child added last. Each object copies the template's skeleton, binds
 * meshes and parts to the copy and then animates it. A visual update advances the animation state,
 * updates a nested object, sets IK targets on the operating soldier's skeleton and last poses its
 * own skeleton and parts.
 */
#include "WorldObjTemplTW/AnimatedBundle.h"

#include <algorithm>
#include <bit>

#include "Engine/BoneAnimation/AnimationStateMachine.h"
#include "Engine/BoneAnimation/BoneManager.h"
#include "Engine/Core/ByteOrder.h"
#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/IAnimatedMesh.h"
#include "Engine/GeomBase/ISkinnedGeometry.h"
#include "Engine/Io/FileUtil.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldPhysics/ResponsePhysics.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::kov2::world {

namespace {

const char* const c_animatedBundleSource = "WorldObjTemplTW\\AnimatedBundle";
const char* const c_separator = "rem -------------------------------------\n";

constexpr int32_t c_fileVersion = 1;
constexpr uint16_t c_noParent = 0xFFFF;
// Differs from -1, which marks an IK bone not looked up yet.
constexpr int32_t c_ikNotFound = -2;

// Script names carry underscores where bone names have spaces: "Left_Hand" becomes "Left Hand".
std::string boneNameFromScript(const std::string& name)
{
    std::string bone = name;
    std::replace(bone.begin(), bone.end(), '_', ' ');
    return bone;
}

void appendU8(std::string& out, uint8_t value) { out += char(value); }

// Bytes are written in little-endian order whatever the machine's own order is.
void appendU16(std::string& out, uint16_t value)
{
    uint8_t bytes[2];
    writeLE16(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), 2);
}

void appendI32(std::string& out, int32_t value)
{
    uint8_t bytes[4];
    writeLE32(bytes, uint32_t(value));
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

// Writes the float's bit pattern; a conversion to an integer would drop the fraction.
void appendFloat(std::string& out, float value) { appendI32(out, std::bit_cast<int32_t>(value)); }

void appendVec3(std::string& out, const Vec3& v)
{
    appendFloat(out, v.x);
    appendFloat(out, v.y);
    appendFloat(out, v.z);
}

// "bone<k>" with its terminating zero, after its 16-bit length.
void appendBoneName(std::string& out, size_t k)
{
    std::string name = "bone" + std::to_string(k);
    // The length counts the terminating zero: "bone0" has five characters and is stored with
    // length 6.
    appendU16(out, uint16_t(name.size() + 1));
    out += name;
    out += '\0';
}

// Writes the bytes where a console line asked; false, with a Warning, for a
// name that leaves the working folder, and false when the file cannot be made.
bool writeToolFile(const char* command, const std::string& fileName, const std::string& bytes)
{
    if (!isConsoleSafePath(fileName))
        return refuseConsolePath(command, fileName, c_animatedBundleSource, __LINE__);
    File file;
    if (!file.open(fileName, 0, 2))
        return false;
    // A short write also counts as failure.
    return file.write(bytes.data(), uint32_t(bytes.size())) == bytes.size();
}

// The rotation rows to unit length (a scaled part drives an unscaled bone).
void normalizeAxes(Mat4& m)
{
    // Only rows 0 to 2 are touched; row 3 holds the translation and has to keep its length.
    for (int i = 0; i < 3; ++i) {
        Vec3 axis = m.getRow(i);
        axis.normalize();
        m.setRow(i, axis);
    }
}

} // namespace

// Half a turn about the y axis: x and z change sign, y stays. It is its own inverse, so putting it
// on both sides of a matrix converts between two frames that differ by this turn.
const Mat4& halfTurnMatrix()
{
    static const Mat4 halfTurn = [] {
        Mat4 m = Mat4::identity();
        m.m[0][0] = -1.0f;
        m.m[2][2] = -1.0f;
        return m;
    }();
    return halfTurn;
}

// ---- The template ----

AnimatedBundleTemplate::AnimatedBundleTemplate() = default;

AnimatedBundleTemplate::~AnimatedBundleTemplate() = default;

IObjectTemplate* AnimatedBundleTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return BundleTemplate::queryImplementation(classId);
}

IObject* AnimatedBundleTemplate::createObject() { return new AnimatedBundle(this); }

void AnimatedBundleTemplate::createSkeleton(const std::string& fileName)
{
    bool ok = false;
    m_skeletonStorage.load(fileName, ok);
    // A failed load leaves no skeleton even if an earlier one had loaded, so later bindings are
    // refused and save writes no skeleton line.
    m_skeleton = ok ? &m_skeletonStorage : nullptr;
    m_skeletonName = fileName;
    if (!ok)
        DebugMessage(DTWarning, c_animatedBundleSource, __LINE__) << "Skeleton " << fileName << " not found\n";
}

// Needs createSkeleton first, and the child to bind must already have been added, since the
// binding goes to the last child.
void AnimatedBundleTemplate::bindToSkeletonPart(const std::string& boneName)
{
    if (m_skeleton == nullptr) {
        DebugMessage(DTWarning, c_animatedBundleSource, __LINE__) << "Skeleton not loaded";
        return;
    }
    uint16_t nameIndex = geom::getBoneManager().getBoneNameIndex(boneNameFromScript(boneName));
    // A name unknown to the bone manager and a name this skeleton lacks both end as a negative
    // index and share the warning below.
    int32_t bone = nameIndex == geom::c_noBoneName ? -1 : m_skeleton->findBone(nameIndex);
    if (bone < 0) {
        DebugMessage(DTWarning, c_animatedBundleSource, __LINE__) << "Skeleton part \"" << boneName << "\" not found";
        return;
    }
    m_skeletonParts.push_back(SkeletonPart{lastChild(), bone});
}

void AnimatedBundleTemplate::useAsBone(const Vec3& vector)
{
    // The position in this list becomes the bone's number in the written files and in
    // updateBoneChildren, so the order of script lines matters.
    m_bones.push_back(BoneRecord{lastChild(), -1, vector, Vec3()});
}

void AnimatedBundleTemplate::setBoneOriginOffset(const Vec3& offset)
{
    // Changes the bone declared last; before the first useAsBone the call has no effect.
    if (!m_bones.empty())
        m_bones.back().originOffset = offset;
}

// The bone belongs to the skeleton of the soldier who will operate the object, so only its name is
// stored here and updateSkeletonIK finds the index later. Angles arrive in degrees.
void AnimatedBundleTemplate::addSkeletonIK(const std::string& boneName, const Vec3& offset, const Vec3& yawPitchRoll)
{
    uint16_t nameIndex = geom::getBoneManager().getBoneNameIndex(boneNameFromScript(boneName));
    Mat4 rotation = Mat4::identity();
    rotation.setRotationYawPitchRoll(yawPitchRoll * c_degToRad);
    for (IkEntry& entry : m_ikEntries) {
        // One entry per bone name: a repeated call replaces offset and rotation and keeps the
        // child the entry was first given.
        if (entry.boneName == nameIndex) {
            entry.offset = offset;
            entry.rotation = rotation;
            return;
        }
    }
    m_ikEntries.push_back(IkEntry{nameIndex, lastChild(), -1, offset, rotation});
}

const Mat4& AnimatedBundleTemplate::boneMatrix(const BoneRecord& bone)
{
    // A bone declared before any part has no placement of its own.
    return isValidIndex(bone.childIndex) ? getChildMatrix(bone.childIndex) : Mat4::identity();
}

// The layout is a version, a bone count and then the bones. "bone0" takes 8 bytes for its name, 2
// for the parent and 48 for twelve floats, so a file with that bone alone is 66 bytes long.
std::string AnimatedBundleTemplate::skeletonFileBytes()
{
    std::string out;
    appendI32(out, c_fileVersion);
    appendI32(out, int32_t(m_bones.size()));
    for (size_t k = 0; k < m_bones.size(); ++k) {
        appendBoneName(out, k);
        // Bones are written without a hierarchy, so each matrix is the part's placement in the
        // bundle and not relative to another bone.
        appendU16(out, c_noParent);
        // Three rows: a column of the rotation, then that component of the translation.
        const Mat4& m = boneMatrix(m_bones[k]);
        for (int j = 0; j < 3; ++j) {
            appendFloat(out, m.m[0][j]);
            appendFloat(out, m.m[1][j]);
            appendFloat(out, m.m[2][j]);
            appendFloat(out, m.m[3][j]);
        }
    }
    return out;
}

void AnimatedBundleTemplate::buildSkeleton(const std::string& fileName)
{
    if (!writeToolFile("ObjectTemplate.buildSkeleton", fileName, skeletonFileBytes()))
        return;
    DebugMessage(DTWarning, c_animatedBundleSource, __LINE__) << "buildSkeleton. nBones=" << m_bones.size();
}

// Assigns each vertex to the first bone in list order that is near enough, even when a later bone
// is nearer. Vertices out of reach of every bone are left out, and skinned returns how many were
// written.
std::string AnimatedBundleTemplate::skinFileBytes(const std::vector<Vec3>& vertices, int32_t& skinned)
{
    // Records are gathered apart because the header before them needs the final count.
    std::string records;
    skinned = 0;
    for (const Vec3& vertex : vertices) {
        for (size_t k = 0; k < m_bones.size(); ++k) {
            const BoneRecord& bone = m_bones[k];
            Vec3 position = boneMatrix(bone).getTranslation();
            // The limit itself is outside: with a distance of 0.5, a vertex exactly 0.5 away is
            // not taken.
            if (!(vertex.distance(position) < m_checkBoneDistance))
                continue;
            Vec3 offset = vertex - position;
            // The bone's vector is subtracted above the origin height and added at or below it.
            // With the bone at y 1.0, vector y 0.2 and no origin offset, a vertex at y 1.5 gets
            // 0.5 - 0.2 = 0.3, and one at y 0.5 gets -0.5 + 0.2 = -0.3.
            offset = position.y - bone.originOffset.y < vertex.y ? offset - bone.vector : offset + bone.vector;
            appendVec3(records, vertex);
            appendU8(records, 1);
            appendU16(records, uint16_t(k));
            appendFloat(records, 1.0f);
            appendVec3(records, offset);
            ++skinned;
            // Stops at the first match, so a vertex has one record and its bone the full weight of
            // 1.
            break;
        }
    }
    std::string out;
    appendI32(out, c_fileVersion);
    appendI32(out, skinned);
    out += records;
    // The names follow the records in bone order and are the same as in the skeleton file, so the
    // index in a record fits both.
    appendU16(out, uint16_t(m_bones.size()));
    for (size_t k = 0; k < m_bones.size(); ++k)
        appendBoneName(out, k);
    return out;
}

void AnimatedBundleTemplate::buildSkin(const std::string& meshName, const std::string& fileName)
{
    geom::IGeometryTemplate* found =
        geom::geometryTemplateManager != nullptr ? geom::geometryTemplateManager->getTemplate(meshName) : nullptr;
    if (found == nullptr) {
        DebugMessage(DTWarning, c_animatedBundleSource, __LINE__) << "buildSkin, template not found: " << meshName;
        return;
    }
    // Both the class id and the actual type must fit before the mesh is used.
    auto* mesh = found->getClassId() == geom::IAnimatedMesh::c_classId ? dynamic_cast<geom::IAnimatedMesh*>(found)
                                                                       : nullptr;
    if (mesh == nullptr) {
        DebugMessage(DTWarning, c_animatedBundleSource, __LINE__) << "buildSkin, not an animatedMesh.";
        return;
    }
    std::vector<Vec3> vertices;
    if (!mesh->getVertexData(vertices)) {
        DebugMessage(DTWarning, c_animatedBundleSource, __LINE__) << "buildSkin failed";
        return;
    }
    DebugMessage(DTWarning, c_animatedBundleSource, __LINE__) << "numVers:" << vertices.size();
    int32_t skinned = 0;
    // The bytes are complete before the file is opened, so a missing or unsuitable mesh leaves an
    // existing file untouched.
    std::string bytes = skinFileBytes(vertices, skinned);
    if (!writeToolFile("ObjectTemplate.buildSkin", fileName, bytes))
        return;
    DebugMessage(DTWarning, c_animatedBundleSource, __LINE__) << "nSkinnedVers:" << skinned;
    DebugMessage(DTWarning, c_animatedBundleSource, __LINE__) << "NumB=" << m_bones.size();
    DebugMessage(DTWarning, c_animatedBundleSource, __LINE__) << "SkinFile create ok:" << fileName;
}

bool AnimatedBundleTemplate::save(IStream* stream)
{
    // Starts from the simple template's save and writes the children itself, because bone lines
    // must come directly after the child they belong to: when read back, useAsBone takes the child
    // added last.
    if (!SimpleObjectTemplate::save(stream))
        return false;
    std::string text;
    LineWriter line(text);
    if (m_skeleton != nullptr)
        line.text("ObjectTemplate.createSkeleton", m_skeletonName);
    if (m_animatedTextureSpeed.x != 0.0f || m_animatedTextureSpeed.y != 0.0f)
        line.value("ObjectTemplate.setAnimatedTextureSpeed", m_animatedTextureSpeed);
    if (!writeBlock(stream, text))
        return false;
    int32_t children = getTemplateCount();
    if (children == 0)
        return true;
    if (!writeBlock(stream, c_separator))
        return false;
    for (int32_t i = 0; i < children; ++i) {
        if (!saveChildEntry(*getChildEntry(i), stream))
            return false;
        std::string bones;
        LineWriter boneLine(bones);
        for (const BoneRecord& bone : m_bones) {
            if (bone.childIndex != i)
                continue;
            boneLine.vector("ObjectTemplate.useAsBone", bone.vector);
            // Has to follow its useAsBone line, since it changes the bone declared last.
            boneLine.vector("ObjectTemplate.setBoneOriginOffset", bone.originOffset);
        }
        if (!writeBlock(stream, bones))
            return false;
    }
    return writeBlock(stream, c_separator);
}

// ---- The object ----

AnimatedBundle::AnimatedBundle(AnimatedBundleTemplate* objectTemplate) : Bundle(objectTemplate)
{
    if (geom::Skeleton* skeleton = objectTemplate->getSkeleton()) {
        m_skeleton = std::make_unique<SkeletonHolder>();
        // Each object poses its own copy; the template's skeleton stays in the bind pose, which
        // updateVisual restores from.
        m_skeleton->skeleton = *skeleton;
        setFlags(OFVisualUpdate, 0);
    }
    // Comes after the copy was made, because the meshes are given a pointer to it.
    bindParts();
    if (m_soundObject)
        m_soundObject->start();
    // IK entries need the visual update even when the bundle has no skeleton of its own.
    if (!objectTemplate->getIkEntries().empty())
        setFlags(OFVisualUpdate, 0);
    // Comes last because entering a state may pose the object at once, which needs the skeleton
    // and the bound parts. During construction that call runs this class's updateVisual, not an
    // override in a derived class.
    if (!objectTemplate->m_animationState.empty())
        setAnimationStateByName(objectTemplate->m_animationState);
}

AnimatedBundle::~AnimatedBundle() = default;

IBase* AnimatedBundle::queryInterface(uint32_t iid)
{
    if (iid == IAnimatedBundle::c_iid)
        return static_cast<IAnimatedBundle*>(this);
    return Bundle::queryInterface(iid);
}

namespace {

// The cast relies on getComponent answering the interface that was asked for; null means the
// object has no skinned geometry.
geom::ISkinnedGeometry* skinnedMeshOf(IObject* object)
{
    return object != nullptr ? static_cast<geom::ISkinnedGeometry*>(
                                   object->getComponent(c_iidGeometry, geom::ISkinnedGeometry::c_iid))
                             : nullptr;
}

} // namespace

void AnimatedBundle::bindMeshes()
{
    geom::Skeleton* skeleton = getSkeleton();
    if (skeleton == nullptr)
        return;
    // The bundle, its children, and each further level the children of the
    // previous level's first object.
    if (geom::ISkinnedGeometry* mesh = skinnedMeshOf(this))
        mesh->setSkeleton(skeleton);
    for (IObject* level = getFirstChild(); level != nullptr; level = level->getFirstChild())
        for (IObject* part = level; part != nullptr; part = part->getNextSibling())
            if (geom::ISkinnedGeometry* mesh = skinnedMeshOf(part))
                mesh->setSkeleton(skeleton);
}

void AnimatedBundle::bindParts()
{
    // Meshes are bound even when the template lists no parts.
    bindMeshes();
    const auto& listed = animatedTemplate()->getSkeletonParts();
    for (IObject* child = getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        int32_t index = child->getPlayerByteA();
        // Children are matched by the template child index they carry, not by their position among
        // the siblings. If a child is listed twice, the first entry wins and the count check below
        // reports the difference.
        auto part = std::find_if(listed.begin(), listed.end(), [index](const AnimatedBundleTemplate::SkeletonPart& p) {
            return p.childIndex == index;
        });
        if (part != listed.end())
            m_boundParts.push_back(BoundPart{child, part->boneIndex});
    }
    if (m_boundParts.size() != listed.size())
        DebugMessage(DTError, c_animatedBundleSource, __LINE__) << "animatedBundle() bindToSkeleton, all parts not found. sz="
                                                  << m_boundParts.size() << " != " << listed.size();
}

IObject* AnimatedBundle::firstGrandchild()
{
    IObject* child = getFirstChild();
    return child != nullptr ? child->getFirstChild() : nullptr;
}

// An index outside the skeleton, or a bundle without one, is ignored, so callers need not know the
// bone count.
void AnimatedBundle::setBoneMatrix(int32_t bone, const Mat4& matrix)
{
    geom::Skeleton* skeleton = getSkeleton();
    if (skeleton != nullptr && bone >= 0 && bone < skeleton->getBoneCount())
        skeleton->setLocalMatrix(bone, matrix);
}

void AnimatedBundle::setBoneTarget(int32_t bone, const Mat4& matrix)
{
    geom::Skeleton* skeleton = getSkeleton();
    if (skeleton != nullptr && bone >= 0 && bone < skeleton->getBoneCount())
        skeleton->setBoneTarget(bone, matrix);
}

void AnimatedBundle::setAnimationState(int32_t state)
{
    // When a skeleton part serves as main, the first grandchild plays the animation; this object
    // passes the state on and keeps none itself.
    if (animatedTemplate()->getUseSkeletonPartAsMain()) {
        if (auto* inner = dynamic_cast<AnimatedBundle*>(firstGrandchild()))
            inner->setAnimationState(state);
        return;
    }
    if (!m_animationState) {
        m_animationState = std::make_unique<geom::AnimationStateInstance>();
        // Without the flag set here, a bundle that had no skeleton or IK entries would not have
        // asked for visual updates.
        setFlags(OFVisualUpdate, 0);
    }
    // An update with no time passed shows the new state's pose at once instead of at the next
    // visual update.
    if (m_animationState->setCurrentState(state))
        updateVisual(0.0f, 0.0f);
}

void AnimatedBundle::setAnimationStateByName(const std::string& name)
{
    geom::AnimationStateMachine* machine = geom::getAnimationStateMachine();
    if (machine != nullptr)
        setAnimationState(machine->findState(name, true));
}

void AnimatedBundle::setGeometry(const std::string& name)
{
    // An empty name hides the object through its removed flag and keeps the geometry; a later call
    // with a name clears the flag again.
    if (name.empty()) {
        setFlags(OFRemoved, 0);
        return;
    }
    setFlags(0, OFRemoved);
    object_setGeometry(this, name);
    // The new mesh knows nothing of the skeleton yet, so the link bindMeshes made has to be made
    // again.
    if (geom::ISkinnedGeometry* mesh = skinnedMeshOf(this); mesh != nullptr && getSkeleton() != nullptr)
        mesh->setSkeleton(getSkeleton());
}

// ---- The animation update ----

void AnimatedBundle::updateVisual(float dt, float distanceToCamera)
{
    AnimatedBundleTemplate* t = animatedTemplate();
    // The state advances first, and does so even without a skeleton; the remaining conditions only
    // guard the reset.
    if (m_animationState && m_animationState->update(dt, 0, t->getName()) && m_skeleton &&
        t->getSkeleton() != nullptr) {
        // A state that resets the skeleton starts from the bind pose.
        geom::Skeleton& own = m_skeleton->skeleton;
        const geom::Skeleton& bind = *t->getSkeleton();
        // The smaller count keeps both index ranges valid if the two skeletons differ in size.
        int32_t bones = std::min(own.getBoneCount(), bind.getBoneCount());
        for (int32_t i = 0; i < bones; ++i)
            own.setLocalMatrix(i, bind.getLocalMatrix(i));
    }
    if (IObject* inner = firstGrandchild()) {
        // This call drives the inner object, so its own flag is cleared. It is cleared on each
        // update because the inner object sets it again whenever it creates its animation state.
        inner->setFlags(0, OFVisualUpdate);
        inner->updateVisual(dt, distanceToCamera);
    }
    updateSkeletonIK();
    updateSkeletonAndParts();
}

// Places bones of the soldier operating this object at points on the object, for instance a hand
// on a grip. It works on the soldier's skeleton and leaves the bundle's own alone.
void AnimatedBundle::updateSkeletonIK()
{
    AnimatedBundleTemplate* t = animatedTemplate();
    if (t->getIkEntries().empty())
        return;
    IPlayerControlObject* carrier = nullptr;
    // The nearest ancestor that a player can control decides; the search stops there even if
    // nobody operates it.
    for (IObject* up = getParent(); up != nullptr && carrier == nullptr; up = up->getParent())
        carrier = static_cast<IPlayerControlObject*>(up->queryInterface(IPlayerControlObject::c_iid));
    IObject* operatorObject = carrier != nullptr && carrier->getPlayer() != nullptr ? carrier->getSoldier() : nullptr;
    auto* soldier = hasTemplateClass(operatorObject, TWSoldierTemplate::c_classId)
                        ? dynamic_cast<TWSoldier*>(operatorObject)
                        : nullptr;
    geom::Skeleton* skeleton = soldier != nullptr ? soldier->getSkeleton() : nullptr;
    if (skeleton == nullptr)
        return;
    Mat4 inverseSoldier;
    // This inverse holds only for a matrix without scale, so the soldier's world matrix must be a
    // plain rotation and translation.
    inverseSoldier.setInverseOrthonormal(getWorldMatrix(soldier));
    for (AnimatedBundleTemplate::IkEntry& entry : t->ikEntries()) {
        if (entry.resolvedBone == c_ikNotFound)
            continue;
        // The index found is kept in the template, so all objects made from it share one lookup
        // and a missing bone is reported once.
        if (entry.resolvedBone < 0) {
            entry.resolvedBone = skeleton->findBone(entry.boneName);
            if (entry.resolvedBone < 0) {
                DebugMessage(DTWarning, c_animatedBundleSource, __LINE__)
                    << "addSkeletonIK, bone not found: \"" << geom::getBoneManager().getBoneName(entry.boneName) << "\"";
                entry.resolvedBone = c_ikNotFound;
                continue;
            }
        }
        // A negative child index means that the entry was declared before any child and refers to
        // the bundle itself.
        IObject* target = entry.childIndex < 0 ? static_cast<IObject*>(this) : nullptr;
        for (IObject* child = getFirstChild(); target == nullptr && child != nullptr; child = child->getNextSibling())
            if (child->getPlayerByteA() == entry.childIndex)
                target = child;
        if (target == nullptr)
            continue;
        const Mat4& targetMatrix = getWorldMatrix(target);
        // The offset goes from the target's space to the world and then into the soldier's. With
        // an unrotated target at x 10, an offset of 1 and an unrotated soldier at x 8, the point
        // lies at x 3.
        Vec3 point = inverseSoldier.transformPoint(targetMatrix.transformPoint(entry.offset));
        Mat4 inSoldier;
        inSoldier.setProduct(targetMatrix, inverseSoldier);
        Mat4 orientation;
        // The entry's rotation is applied first, in the target's own axes, and then carried into
        // the soldier's space.
        orientation.setProduct(entry.rotation, inSoldier);
        skeleton->setOverride(entry.resolvedBone, point, orientation);
    }
}

void AnimatedBundle::scrollTexture()
{
    const Vec2& speed = animatedTemplate()->m_animatedTextureSpeed;
    // Without a parent there is no vehicle whose drive could be read.
    if ((speed.x == 0.0f && speed.y == 0.0f) || getParent() == nullptr)
        return;
    // Tracks scroll with the drive of their side of the engine's vehicle.
    float factor = 0.0f;
    IPhysicsNode* node = physicsNodeOf(getParent());
    auto* drive = node != nullptr ? static_cast<IEngineDrive*>(node->queryInterface(IEngineDrive::c_iid)) : nullptr;
    // The bundle's x position selects the side, so the left and right tracks can run at different
    // speeds or in opposite directions.
    if (drive != nullptr)
        factor = drive->getDrive(getPosition().x) * drive->getGearFactor();
    // The offset adds up over calls: a drive of 0.5, a gear factor of 2 and a speed of 0.1 move
    // the texture by 0.1 in each update. Without a drive the factor is 0 and the texture stands
    // still.
    m_textureMatrix.m[3][0] += factor * speed.x;
    m_textureMatrix.m[3][1] += factor * speed.y;
    if (geom::ISkinnedGeometry* mesh = skinnedMeshOf(this))
        mesh->setTextureMatrix(m_textureMatrix);
}

// Copies the placement of the children declared as bones into the skeleton, so that a skin follows
// moving parts.
void AnimatedBundle::updateBoneChildren(geom::Skeleton& skeleton)
{
    const auto& bones = animatedTemplate()->getBones();
    // The bone records describe the skeleton only if the counts agree; otherwise an index could
    // name a different bone.
    if (bones.empty() || skeleton.getBoneCount() != int32_t(bones.size()))
        return;
    size_t matched = 0;
    for (IObject* child = getFirstChild(); child != nullptr && matched < bones.size(); child = child->getNextSibling()) {
        // One pass is enough only while children come in the order of the bone records. For bones
        // on children 2 and 5, child 2 fills bone 0 and child 5 fills bone 1; if child 5 came
        // first, child 2 would match bone 0 and bone 1 would stay unfilled.
        if (child->getPlayerByteA() != bones[matched].childIndex)
            continue;
        Mat4 local = child->getMatrix();
        normalizeAxes(local);
        skeleton.setLocalMatrix(int32_t(matched), local);
        ++matched;
    }
    // Reported once per object, as this runs in every visual update.
    if (matched < bones.size() && !m_reportedBoneCount) {
        DebugMessage(DTError, c_animatedBundleSource, __LINE__) << "updateAnimations:" << matched << "!=" << bones.size();
        m_reportedBoneCount = true;
    }
}

void AnimatedBundle::updateSkeletonAndParts()
{
    // Comes before the skeleton check so that a bundle without a skeleton can still scroll its
    // texture.
    scrollTexture();
    if (!m_skeleton)
        return;
    geom::Skeleton& skeleton = m_skeleton->skeleton;
    // The animation writes its pose first; bones driven by children then replace theirs.
    if (m_animationState)
        m_animationState->updateAnimations(skeleton, 0, -1);
    updateBoneChildren(skeleton);
    const Mat4& h = halfTurnMatrix();
    // Here the bundle moves itself: bone 1's local matrix is carried through bone 0's and becomes
    // its own placement, which is why two bones are needed. The single half turn in front reverses
    // the x and z axes and leaves the translation as it is.
    if (animatedTemplate()->getUseSkeletonPartAsMain() && skeleton.getBoneCount() >= 2) {
        Mat4 bones;
        bones.setProduct(skeleton.getLocalMatrix(1), skeleton.getLocalMatrix(0));
        Mat4 main;
        main.setProduct(h, bones);
        // A root has no matrix relative to a parent: its world matrix takes it.
        if (m_parent != nullptr)
            setMatrix(main);
        else
            setWorldMatrix(this, main);
    } else {
        // Works out the bones' world matrices, which the bound parts read below; it has to follow
        // every change to the local matrices.
        skeleton.updateBones(nullptr, -1);
    }
    for (const BoundPart& bound : m_boundParts) {
        IObject* part = bound.part.get();
        // A bound child may be gone by now, so null is expected. Hidden and removed parts are
        // skipped and keep their last matrix until they show again.
        if (part == nullptr || !part->hasFlags(OFVisible) || part->hasFlags(OFRemoved) ||
            bound.bone >= skeleton.getBoneCount())
            continue;
        Mat4 inner;
        inner.setProduct(skeleton.getWorldMatrix(bound.bone), h);
        Mat4 matrix;
        // With the half turn on both sides the bone's placement is expressed in the bundle's axes:
        // a bone at (1, 2, 3) puts its part at (-1, 2, -3).
        matrix.setProduct(h, inner);
        part->setMatrix(matrix);
    }
}

} // namespace tovi::kov2::world
