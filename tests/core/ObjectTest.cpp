/*
 * Checks the base object and the pieces around it: names, destroy listeners, the camera distance
 * of render objects, factories, the process-wide registries and the singleton. Small local classes
 * carry an id or a counter that shows which creator ran and how often. Destroy listeners and the
 * camera source are installed for the whole process and point at locals of the test, so each test
 * takes them out again before it returns.
 */
#include "core/Object.h"
#include "core/Factory.h"
#include "core/Registries.h"
#include "core/RenderObject.h"
#include "core/Singleton.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

// The id tells which creator built the object: 1 for MakeFirst, 2 for MakeSecond.
class Named : public Object {
public:
    explicit Named(int id_ = 0) : id(id_) {}
    const char* GetClassName() const override { return "Named"; }
    int id;
};

Object* MakeFirst() { return new Named(1); }
Object* MakeSecond() { return new Named(2); }

} // namespace

TEST(Object, SetNameCopiesClearsAndTakesItsOwnName) {
    Object object;
    EXPECT_FALSE(object.HasName());
    EXPECT_STREQ(object.GetClassName(), "Object");

    object.SetName("bike");
    EXPECT_EQ(object.name, "bike");
    // The argument points into the very string being replaced, so SetName must not clear or
    // overwrite it before it has taken the text.
    object.SetName(object.name.c_str());
    EXPECT_EQ(object.name, "bike");
    object.SetName(object.name.c_str() + 2); // a tail of its own name
    EXPECT_EQ(object.name, "ke");
    // Null is allowed and removes the name.
    object.SetName(nullptr);
    EXPECT_FALSE(object.HasName());
    object.SetName(std::string("crate"));
    EXPECT_EQ(object.GetName(), "crate");
}

TEST(Object, DestroyListenersHearEveryDestroyedObjectUntilRemoved) {
    // Addresses are kept as numbers: the objects are gone by the time they are compared.
    using Address = std::uintptr_t;
    std::vector<Address> first, second;
    // Captures nothing: the vector to write to arrives through the user pointer given at
    // registration.
    const Object::DestroyListener record = [](Object* object, void* user) {
        static_cast<std::vector<Address>*>(user)->push_back(reinterpret_cast<Address>(object));
    };
    Object::AddDestroyListener(record, &first);
    // The same function is registered twice with different user pointers. Function and pointer
    // together identify an entry, so removing the one for first leaves second listening.
    Object::AddDestroyListener(record, &second);
    Object* object = new Named;
    // Taken before the delete, because the pointer's value may not be used afterwards.
    const Address objectAddress = reinterpret_cast<Address>(object);
    delete object;
    Object::RemoveDestroyListener(record, &first);
    Object* later = new Named;
    const Address laterAddress = reinterpret_cast<Address>(later);
    delete later;
    // With both entries gone the next object dies unheard, and nothing can write to the vectors
    // once the test has returned.
    Object::RemoveDestroyListener(record, &second);
    { Named unheard; }
    EXPECT_EQ(first, std::vector<Address>{objectAddress});
    EXPECT_EQ(second, (std::vector<Address>{objectAddress, laterAddress}));
}

namespace {
class Dot : public RenderObject {
public:
    void Render() override {}
    void Update(float) override {}
};
} // namespace

TEST(RenderObject, StartsAtTheOriginUnrotatedAndMeasuresToTheCamera) {
    Dot dot;
    EXPECT_EQ(*dot.GetPosition(), Vector3());
    EXPECT_EQ(*dot.GetRotation(), kQuaternionIdentity);
    dot.SetPosition(Vector3(3, 4, 0));
    // With no camera installed the distance is measured from the origin: 3, 4, 0 gives 5.
    EXPECT_FLOAT_EQ(dot.GetCameraDistance(), 5.0f);
    struct Camera : CameraPositionSource {
        Vector3 GetCameraPosition() const override { return Vector3(3, 4, 2); }
    } camera;
    CameraPositionSource::Install(&camera);
    // The camera differs from the dot only by 2 in z. The source is asked on each call, so
    // installing it takes effect at once.
    EXPECT_FLOAT_EQ(dot.GetCameraDistance(), 2.0f);
    CameraPositionSource::Install(nullptr);
    EXPECT_FLOAT_EQ(dot.GetCameraDistance(), 5.0f);
}

TEST(Factory, RegistersReplacesAndCreatesByExactName) {
    Factory<Object> factory;
    factory.Register("Named", MakeFirst);
    // A second creator under the same name replaces the first, so the count stays 1 and the object
    // made below has id 2.
    factory.Register("Named", MakeSecond);
    EXPECT_EQ(factory.GetCount(), 1u);

    // The caller owns what Create returns.
    std::unique_ptr<Object> made(factory.Create("Named", true));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<Named*>(made.get())->id, 2);
    EXPECT_TRUE(testsupport::RecordedBoxes().empty());

    // With the flag false, a name that is not found gives null quietly, with no box.
    EXPECT_EQ(factory.Create("", false), nullptr);
    EXPECT_EQ(factory.Create("named", false), nullptr); // case-sensitive
    EXPECT_TRUE(testsupport::RecordedBoxes().empty());
}

TEST(Factory, UnknownNameWithReportShowsTheBox) {
    Factory<Object> factory;
    EXPECT_EQ(factory.Create("Ghost", true), nullptr);
    // Must stop the test on failure, as the next line reads the first element.
    ASSERT_EQ(testsupport::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testsupport::RecordedBoxes()[0], "Factory: could not create\n\"Ghost\"");
    EXPECT_EQ(testsupport::ReadLog(), "Factory: could not create\n\"Ghost\"\n");
}

TEST(Factory, IteratesInByteOrderOfNames) {
    Factory<Object> factory;
    // Upper case sorts before the underscore and that before lower case, and "a" comes before "ab"
    // as its prefix.
    for (const char* name : {"b", "B", "a", "_x", "ab"}) {
        factory.Register(name, MakeFirst);
    }
    EXPECT_EQ(factory.GetNames(), (std::vector<std::string>{"B", "_x", "a", "ab", "b"}));
    std::vector<std::string> walked;
    for (const auto& entry : factory) {
        walked.push_back(entry.first);
    }
    EXPECT_EQ(walked, factory.GetNames());
    factory.Dump(); // the trace print: nothing reaches the log
    EXPECT_EQ(testsupport::ReadLog(), "");
}

// A creator registered through a family's accessor is what every later call of it
// finds, and only that family has it.
TEST(Registries, EachFamilyHasOneRegistryForTheProcess) {
    // Static, so that the lambda can count without capturing. The creator returns null, just as a
    // failed lookup would, so only this counter proves that it ran.
    static int created = 0;
    GameStateRegistry().Register("RegistriesTestState", [] {
        ++created;
        return static_cast<GameState*>(nullptr);
    });
    EXPECT_TRUE(GameStateRegistry().Has("RegistriesTestState"));
    EXPECT_EQ(GameStateRegistry().Create("RegistriesTestState"), nullptr);
    EXPECT_EQ(created, 1);
    EXPECT_FALSE(RenderObjectRegistry().Has("RegistriesTestState"));
    EXPECT_EQ(ActionRegistry().GetCount(), 0u); // no class fills it
}

namespace {
class Counted : public Singleton<Counted> {
public:
    static inline int constructed = 0;

private:
    // The constructor is private, so that only the base class can build the instance.
    friend class Singleton<Counted>;
    Counted() { ++constructed; }
};
} // namespace

TEST(Singleton, BuildsOneInstanceOnFirstUse) {
    // Reading the static counter builds nothing; the instance must appear with the first call of
    // Instance and not at program start.
    EXPECT_EQ(Counted::constructed, 0);
    Counted* first = Counted::Instance();
    EXPECT_EQ(Counted::Instance(), first);
    EXPECT_EQ(Counted::constructed, 1);
}
