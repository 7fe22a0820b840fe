/*
 * Checks that an object with two interface branches answers an id lookup with a fixed choice of
 * base pointer, and that its reference count starts at one.
 */
#include <gtest/gtest.h>

#include "Engine/Core/IBase.h"

using namespace tovi::kov2;

namespace {

class IRoot : public IBase {
public:
    static constexpr uint32_t c_iid = 0x100;

protected:
    // Protected, so an object can't be deleted through an interface pointer.
    ~IRoot() = default;
};
class IMiddle : public IRoot {
public:
    static constexpr uint32_t c_iid = 0x200;
    using ParentInterface = IRoot;

protected:
    ~IMiddle() = default;
};
class ILeaf : public IMiddle {
public:
    static constexpr uint32_t c_iid = 0x300;
    using ParentInterface = IMiddle;

protected:
    ~ILeaf() = default;
};
class ISide : public IRoot {
public:
    static constexpr uint32_t c_iid = 0x400;
    using ParentInterface = IRoot;

protected:
    ~ISide() = default;
};

class Both final : public RefCounted<ILeaf, ISide> {};

TEST(RefCountedTest, ParentIdsAnswerWithTheFirstListedTableThatHasThem)
{
    Both* object = new Both;
    IBase* leaf = static_cast<IBase*>(static_cast<ILeaf*>(object));
    IBase* side = static_cast<IBase*>(static_cast<ISide*>(object));
    // IBase is inherited once per branch, so the two addresses differ and show which branch
    // answered.
    ASSERT_NE(leaf, side);
    struct Case {
        uint32_t iid;
        IBase* expected;
    };
    const Case cases[] = {
        {IBase::c_iid, leaf}, {IRoot::c_iid, leaf}, {IMiddle::c_iid, leaf},
        {ILeaf::c_iid, leaf}, {ISide::c_iid, side}, {0x12345, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(object->queryInterface(c.iid), c.expected) << std::hex << c.iid;
    // Gives 2 after five successful lookups: the count began at 1 and queryInterface() did not
    // raise it.
    EXPECT_EQ(object->addRef(), 2);
    EXPECT_EQ(object->release(), 1);
    EXPECT_EQ(object->release(), 0);
}

} // namespace
