// Keys, entities, data dictionaries, dynamic values and the persistent-data facade.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "fixture.h"
#include "platform/application.h"
#include "framework/core/data_dictionary.h"
#include "framework/core/dynamic_value.h"
#include "framework/core/entity.h"
#include "framework/core/key.h"
#include "framework/core/persistent_data.h"
#include "framework/core/save_data.h"
#include "framework/core/tag.h"

using namespace Tarnwick;

namespace {

// Counts the loads so a test can tell whether initialization loaded a given state key; the empty
// Save means this type writes nothing itself.
class CountingState : public StateKey {
public:
    using StateKey::StateKey;
    int loads = 0;
    void Load() override { ++loads; }
    void Save() override {}
};

// Run records each object it is handed. The tests go through RunTag, so an object in seen is proof
// that the call got past the enabled check.
class MarkTag : public Tag {
public:
    std::vector<GameObject*> seen;
    void Run(Component*, GameObject* object) override { seen.push_back(object); }
};

// The key registry and the entity object lists are static and outlive a single test, while many
// tests here reuse small ids such as 3, 5 and 7. Both are emptied before and after each test so
// that a key left from one test can't be found by another or logged as a duplicate.
class KeysTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Key::ResetRegistry();
        Entity::ClearRegisteredObjects();
    }
    // Undoes SetUp in reverse order, dropping the registered keys and objects while the base
    // fixture is still up.
    void TearDown() override {
        Key::ResetRegistry();
        Entity::ClearRegisteredObjects();
        EngineTest::TearDown();
    }
    // Registration takes shared pointers, so keys that go into the registry are made here. Tests
    // that only exercise a key by itself build it on the stack instead.
    template <class T = Key>
    static std::shared_ptr<T> Make(int id, std::string name) {
        return std::make_shared<T>(id, std::move(name));
    }
};

}  // namespace

// One leading group in parentheses, with any space after it, or one leading underscore is cut.
// "(A)(B) x" loses "(A)" and gives "(B) x", and "__x" gives "_x". A group that is never closed or
// stands at the end is left alone.
TEST_F(KeysTest, DisplayNameDropsOneLeadingGroupOnly) {
    struct Case {
        const char* asset;
        const char* shown;
    } cases[] = {
        {"(Weapon) Sword", "Sword"},
        {"_Sword", "Sword"},
        {"Sword_1", "Sword_1"},
        {"(A)(B) x", "(B) x"},
        {"__x", "_x"},
        {"(Weapon)Sword", "Sword"},
        {"(open Sword", "(open Sword"},
        {"Sword (Weapon)", "Sword (Weapon)"},
        {"", ""},
    };
    for (const auto& c : cases) {
        Key k(1, c.asset);
        EXPECT_EQ(k.Name(), c.shown) << c.asset;
    }
    Key k(1, "(Weapon) Sword");
    EXPECT_EQ(k.Name(), "Sword");
    // SetName keeps the raw text in name; the display form is derived from it, so a rename shows
    // up in Name() without a further step.
    k.SetName("_Shield");
    EXPECT_EQ(k.name, "_Shield");
    EXPECT_EQ(k.Name(), "Shield");
}

TEST_F(KeysTest, RegistryKeepsTheFirstOfTwoKeysWithOneIdAndLogsTheDuplicate) {
    auto sword = Make(4, "(Weapon) Sword");
    auto shield = Make(4, "Shield");
    auto coin = Make<Entity>(9, "Coin");
    // Both lists feed one registry in order. Sword claims id 4 from the first list, so Shield from
    // the second is logged and left out.
    Key::Run({sword, coin}, {shield});

    EXPECT_EQ(Log::Count("Duplicate keys found on Shield with ID 4"), 1u);
    EXPECT_EQ(Key::GetKey(4), sword);
    EXPECT_EQ(Key::GetKey(77), nullptr);
    EXPECT_EQ(Key::GetKey("(Weapon) Sword"), sword);  // exact asset name
    EXPECT_EQ(Key::GetKey("Sword"), nullptr);
    EXPECT_EQ(Key::GetKey<Entity>(9), coin);
    // Id 4 exists but is a plain Key, so the typed lookup gives null instead of a wrongly cast
    // pointer.
    EXPECT_EQ(Key::GetKey<Entity>(4), nullptr);
    ASSERT_EQ(Key::FindAll<Entity>().size(), 1u);
    EXPECT_EQ(Key::ToInt(sword.get()), 4);
    // A null key maps to 0, so 0 can't be told apart from a real key with that id.
    EXPECT_EQ(Key::ToInt(nullptr), 0);
    EXPECT_EQ(Key::FromInt(9), coin);
}

TEST_F(KeysTest, KeysReadyIsRaisedBeforeTheFlagAndLateSubscribersRunAtOnce) {
    auto state = Make<CountingState>(1, "State");
    auto manual = Make<CountingState>(2, "Manual");
    manual->autoLoad = false;
    std::vector<bool> readyWhenRaised;
    // The callback samples the flag at the moment it is raised. The recorded false fixes the
    // order: subscribers run first and ready() turns true afterwards, so a subscriber must not
    // rely on ready() itself.
    Key::InvokeOnKeysReady([&] { readyWhenRaised.push_back(Key::ready()); });
    EXPECT_TRUE(readyWhenRaised.empty());

    Key::InitializeKeys({state, manual});
    Key::InitializeAll();
    EXPECT_EQ(readyWhenRaised, std::vector<bool>{false});
    EXPECT_TRUE(Key::ready());
    EXPECT_EQ(state->loads, 1);
    // Clearing autoLoad keeps a state key registered but leaves loading to its owner.
    EXPECT_EQ(manual->loads, 0);

    int late = 0;
    // Once the keys are ready there is no later event to wait for, so the callback runs inside
    // this call.
    Key::InvokeOnKeysReady([&] { ++late; });
    EXPECT_EQ(late, 1);
}

// The store name is the value name followed directly by the key's id, so "Coins" on key 3 becomes
// "Coins3". Keys with different ids can then use the same value name without overwriting each
// other.
TEST_F(KeysTest, SavedValuesUseNamePlusIdAndTheDefaultChoosesTheKind) {
    Key k(3, "Bank");
    k.Save("Coins", 5);
    k.Save("Rate", 1.5f);
    k.Save("Title", std::string("gold"));
    EXPECT_EQ(Prefs::GetInt("Coins3"), 5);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Rate3"), 1.5f);
    EXPECT_EQ(Prefs::GetString("Title3"), "gold");
    EXPECT_FALSE(Prefs::HasKey("Coins"));
    // The key's own savedData uses the bare name, without the id that the store adds.
    EXPECT_EQ(std::get<int>(k.savedData.at("Coins")), 5);

    // A second key with the same id starts with nothing in savedData, so these values can only
    // come from the preference store. Each default's type selects which kind is read.
    Key fresh(3, "Bank");
    EXPECT_EQ(fresh.Load("Coins", 0), 5);
    EXPECT_FLOAT_EQ(fresh.Load("Rate", 0.0f), 1.5f);
    EXPECT_EQ(fresh.Load("Title", "none"), "gold");
    EXPECT_EQ(fresh.Load("Missing", 42), 42);
    // Load also copies what it read into savedData.
    EXPECT_EQ(std::get<std::string>(fresh.savedData.at("Title")), "gold");

    fresh.Clear("Coins");
    EXPECT_FALSE(Prefs::HasKey("Coins3"));
    // Clear deletes the stored preference but leaves an empty entry in savedData, so at() still
    // finds the name. The next Load treats that entry as no value and returns its default.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(fresh.savedData.at("Coins")));
    EXPECT_EQ(fresh.Load("Coins", 7), 7);
}

TEST_F(KeysTest, AStoredValueOfAnotherKindLoadsAsTheDefault) {
    // Text sits where an int is expected. Load neither parses it nor throws; it returns the
    // default, 11.
    Prefs::SetString("Coins3", "not a number");
    Key k(3, "Bank");
    EXPECT_EQ(k.Load("Coins", 11), 11);
}

TEST_F(KeysTest, SavingOrLoadingAnUnsupportedTypeRaises) {
    Key k(3, "Bank");
    // Turns the outcome into text so that a call that fails to throw shows up as a readable
    // mismatch. Other exception types are not caught and fail the test.
    auto message = [](auto&& f) {
        try {
            f();
        } catch (const std::invalid_argument& e) {
            return std::string(e.what());
        }
        return std::string("no exception");
    };
    EXPECT_EQ(message([&] { k.Save("Flag", true); }), "Saving data of type bool is not supported");
    // Load rejects the type of its default with the same "Saving data" wording that Save uses.
    EXPECT_EQ(message([&] { k.Load("Big", 2.0); }), "Saving data of type double is not supported");
    EXPECT_EQ(message([&] { k.Load("Nothing", nullptr); }), "Saving data of type null is not supported");
    // The type is refused before anything reaches the store.
    EXPECT_FALSE(Prefs::HasKey("Flag3"));
}

TEST_F(KeysTest, PatchRenamesTheRegisteredKeyOrReportsAMissingOne) {
    auto live = Make<Entity>(5, "Old");
    live->description = "old text";
    Key::InitializeKeys({live});

    // The patch itself is never registered. ApplyPatch looks up the registered key with the same
    // id, 5, and copies the patch's fields onto it, so existing pointers to live see the change.
    Entity patch(5, "(Group) New");
    patch.description = "new text";
    patch.unlockedByDefault = false;
    patch.information["hp"] = 3;
    EXPECT_TRUE(patch.ApplyPatch());
    EXPECT_EQ(live->name, "(Group) New");
    EXPECT_EQ(live->Name(), "New");
    EXPECT_EQ(live->description, "new text");
    EXPECT_FALSE(live->unlockedByDefault);
    EXPECT_EQ(live->GetData("hp", 0), 3);
    EXPECT_EQ(Log::Count("Patched object New"), 1u);

    Key quiet(5, "Quiet");
    // With debug off the patch is still applied but not logged, which is why the count below stays
    // at 1.
    quiet.debug = false;
    EXPECT_TRUE(quiet.ApplyPatch());
    EXPECT_EQ(Log::Count("Patched object"), 1u);

    Key stray(6, "Stray");
    EXPECT_FALSE(stray.ApplyPatch());
    EXPECT_EQ(Log::Count("Can't apply patch to Stray as no object exists with ID 6"), 1u);

    auto state = Make<CountingState>(8, "S");
    Key::InitializeKeys({state});
    // A derived type's own fields travel with the patch too: autoLoad is copied from one state key
    // to the other.
    CountingState statePatch(8, "S2");
    statePatch.autoLoad = false;
    EXPECT_TRUE(statePatch.ApplyPatch());
    EXPECT_FALSE(state->autoLoad);
}

TEST_F(KeysTest, UnlockByDefaultRaisesNothingAndLockingKeepsItUnlocked) {
    Entity e(7, "Hat");
    int raised = 0;
    Entity::onEntityUnlocked.Add([&](Entity*) { ++raised; });
    EXPECT_TRUE(e.IsUnlocked());
    e.Unlock();
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(Prefs::HasKey("Unlocked7"));
    // Lock writes an explicit 0, and the -1 default below tells that apart from a missing entry.
    // IsUnlocked still returns true because unlockedByDefault outweighs the stored flag.
    e.Lock();
    EXPECT_EQ(Prefs::GetInt("Unlocked7", -1), 0);
    EXPECT_TRUE(e.IsUnlocked());
}

TEST_F(KeysTest, ALockedEntityUnlocksOnceAndPersists) {
    Entity e(7, "Hat");
    e.unlockedByDefault = false;
    std::vector<Entity*> raised;
    Entity::onEntityUnlocked.Add([&](Entity* who) { raised.push_back(who); });
    EXPECT_FALSE(e.IsUnlocked());
    e.Unlock();
    // The entity is already unlocked by now, so the repeat raises no second event.
    e.Unlock();
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0], &e);
    EXPECT_EQ(Prefs::GetInt("Unlocked7"), 1);
    EXPECT_TRUE(e.IsUnlocked());
    e.Lock();
    EXPECT_FALSE(e.IsUnlocked());
}

TEST_F(KeysTest, EntitySaveDataExportsTheFlagAndImportsConvertedValues) {
    Entity e(7, "(Cloth) Hat");
    e.unlockedByDefault = false;
    SaveDataMap out;
    // The map is indexed by the preference name, id included, while the entry's key field carries
    // the display name, "Hat" rather than "(Cloth) Hat".
    e.GetSaveData(out);
    ASSERT_TRUE(out.count("Unlocked7"));
    EXPECT_EQ(out["Unlocked7"].key, "Hat");
    EXPECT_EQ(std::get<int>(out["Unlocked7"].value), 0);

    struct Case {
        DynamicValue::Value in;
        int stored;
    } cases[] = {
        {1, 1}, {std::string("1"), 1}, {1.9f, 1}, {std::string("yes"), 0}, {std::monostate{}, 0},
    };
    // Imported values are converted to int before they are stored: 1.9f is truncated to 1, the
    // text "1" is parsed, and "yes" or an empty value becomes 0.
    for (const auto& c : cases) {
        SaveDataMap in{{"Unlocked7", {"Hat", c.in}}};
        e.SetSaveData(in);
        EXPECT_EQ(Prefs::GetInt("Unlocked7", -1), c.stored) << DynamicValue::TypeNameOf(c.in);
    }
    e.unlockedByDefault = true;
    // With no entry in the map the flag falls back to unlockedByDefault. The loop's last case
    // stored 0, so reading 1 shows that this call wrote it.
    e.SetSaveData({});
    EXPECT_EQ(Prefs::GetInt("Unlocked7", -1), 1);
}

TEST_F(KeysTest, HierarchyWalksParentsAndStopsOnASelfParent) {
    Entity item(1, "Item"), weapon(2, "Weapon"), sword(3, "Sword"), other(4, "Other");
    weapon.parent = &item;
    sword.parent = &weapon;
    // An entity counts as being itself, and the check climbs from child to parent only: sword,
    // weapon, item.
    EXPECT_TRUE(sword.IsEntity(&sword));
    EXPECT_TRUE(sword.IsEntity(&item));
    EXPECT_FALSE(item.IsEntity(&sword));
    EXPECT_FALSE(sword.IsEntity(&other));
    EXPECT_EQ(sword.GetRoot(), &item);
    EXPECT_EQ(item.GetRoot(), &item);

    Entity loop(5, "Loop");
    // Following parents from here would never end. The walk notices the self-reference, logs it
    // once and answers false, and GetRoot returns the entity itself.
    loop.parent = &loop;
    EXPECT_FALSE(loop.IsEntity(&other));
    EXPECT_EQ(Log::Count("Loop parent check caused infinite loop"), 1u);
    EXPECT_EQ(loop.GetRoot(), &loop);
}

TEST_F(KeysTest, ObjectRegistryTracksObjectsPerEntityAndRaisesEvents) {
    Entity coin(9, "Coin");
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    int registered = 0, deregistered = 0;
    // The comparison adds 1 only when the event carries the expected entity, so a wrong argument
    // would show up as a low count.
    Entity::onEntityRegistered.Add([&](Entity* e, Object*) { registered += e == &coin; });
    Entity::onEntityDeregistered.Add([&](Entity*, Object* o) { deregistered += o == a; });
    Entity::RegisterEntity(&coin, a);
    Entity::RegisterEntity(&coin, b);
    EXPECT_EQ(Entity::FindEnityObjects(&coin), (std::vector<Object*>{a, b}));
    Entity::DeregisterEntity(&coin, a);
    Entity::DeregisterEntity(&coin, a);  // not there any more: no event
    EXPECT_EQ(Entity::FindEnityObjects(&coin), std::vector<Object*>{b});
    EXPECT_EQ(registered, 2);
    EXPECT_EQ(deregistered, 1);
    // An entity that was never registered yields an empty list.
    Entity stranger(10, "X");
    EXPECT_TRUE(Entity::FindEnityObjects(&stranger).empty());
}

TEST_F(KeysTest, EntityValuesComeFromNamedDataFirstWinsAndCheckTheirType) {
    Entity base(1, "Base"), e(2, "(Unit) Knight");
    e.parent = &base;
    base.data = {{"speed", DynamicValue(DynamicValue::Value(4.0f))}};
    // GetData reads the information map, which OnLoaded builds from this list. Of the four entries
    // the second "hp" and the unnamed one are skipped, leaving two, with "hp" at 10. The list
    // itself keeps all four, as UnsortedData shows.
    e.data = {{"hp", DynamicValue(DynamicValue::Value(10))},
              {"hp", DynamicValue(DynamicValue::Value(99))},
              {"", DynamicValue(DynamicValue::Value(1))},
              {"title", DynamicValue("Sir")}};
    base.OnLoaded();
    e.OnLoaded();

    EXPECT_EQ(e.information.size(), 2u);
    EXPECT_EQ(e.GetData("hp", 0), 10);
    EXPECT_EQ(e.GetData<std::string>("title", ""), "Sir");
    EXPECT_EQ(e.GetDataType("hp"), "int");
    EXPECT_EQ(e.UnsortedData().size(), 4u);
    EXPECT_EQ(e.GetData("absent", 5), 5);
    // A missing name is not logged, unlike the type mismatch that follows.
    EXPECT_EQ(Log::Lines().size(), 0u);

    // The stored int 10 is not converted to float; the default comes back with a warning.
    EXPECT_FLOAT_EQ(e.GetData("hp", 2.5f), 2.5f);
    EXPECT_EQ(Log::Count("Knight does not have data for key hp of type float"), 1u);

    // The knight has no "speed", so the lookup moves up to its parent and finds 4. The search
    // never goes down to children, so base gets its default for "hp".
    EXPECT_FLOAT_EQ(e.GetDataFromParent("speed", 0.0f), 4.0f);
    EXPECT_EQ(e.GetDataFromParent("hp", 0), 10);
    EXPECT_EQ(base.GetDataFromParent("hp", -1), -1);
    // Writes to the knight itself, and this value now hides the parent's 4.
    e.SetData("speed", 6.0f);
    EXPECT_FLOAT_EQ(e.GetDataFromParent("speed", 0.0f), 6.0f);
}

TEST_F(KeysTest, DictionaryRenamesRepeatedNamesAndWritesThemBack) {
    DataDictionary d(1, "Stats");
    // A repeated name gets a "1" appended until it is free. The second "speed" becomes "speed1";
    // the third tries "speed1", finds it taken and becomes "speed11". An entity drops such repeats
    // instead.
    d.data = {{"speed", DynamicValue(DynamicValue::Value(1))},
              {"speed", DynamicValue(DynamicValue::Value(2))},
              {"speed", DynamicValue(DynamicValue::Value(3))},
              {"name", DynamicValue("fast")}};
    d.OnLoaded();
    EXPECT_EQ(d.Keys(), (std::vector<std::string>{"speed", "speed1", "speed11", "name"}));
    EXPECT_EQ(d.Count(), 4u);
    EXPECT_EQ(d.Get("speed1", 0), 2);
    EXPECT_EQ(d.Get("speed11", 0), 3);
    EXPECT_EQ(d.GetType("name"), "string");
    EXPECT_TRUE(d.ContainsKey("name"));
}

TEST_F(KeysTest, DictionaryMissingKeyWarnsOnlyWithDebugAndEditsWaitForTheRebuild) {
    DataDictionary d(1, "(Cfg) Stats");
    d.Initialize({{"a", 1}, {"b", std::string("x")}});
    EXPECT_EQ(d.Keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(d.Get("zzz", 8), 8);
    // This warning uses the raw name with its group, not the display name.
    EXPECT_EQ(Log::Count("(Cfg) Stats does not contain a value with key zzz"), 1u);
    d.debug = false;
    EXPECT_EQ(d.Get("zzz", 8), 8);
    EXPECT_EQ(Log::Count("does not contain"), 1u);

    // Edits go to the underlying list, not to the view that Get and ContainsKey read. UpdateKey
    // works on that list as well, so it finds "c" although the entry was added just above.
    d.Set("a", 5);
    d.Set("c", 2.0f);
    d.Remove("b");
    EXPECT_TRUE(d.UpdateKey("c", "d"));
    EXPECT_FALSE(d.UpdateKey("nope", "e"));
    EXPECT_EQ(d.Get("a", 0), 1);  // live view unchanged until rebuilt
    EXPECT_TRUE(d.ContainsKey("b"));
    // Rebuilds the view, and all the edits appear together: "a" is 5, "b" is gone and "c" is now
    // "d".
    d.OnLoaded();
    EXPECT_EQ(d.Keys(), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(d.Get("a", 0), 5);
    EXPECT_FLOAT_EQ(d.Get("d", 0.0f), 2.0f);
    EXPECT_FALSE(d.ContainsKey("b"));
}

TEST_F(KeysTest, DynamicValuesRoundTripThroughTheirStoredText) {
    auto key = Make(12, "Gem");
    // Key fields are compared by the key they resolve to, so the key has to be registered before
    // the loop compares them.
    Key::InitializeKeys({key});
    const DynamicValue::Value values[] = {
        true,
        7,
        -2.5f,
        std::string("a \"quoted\" text"),
        Vector2{1, 2},
        Vector3{1, 2, 3},
        Vector4{1, 2, 3, 4},
        Quaternion{0, 0.7071068f, 0, 0.7071068f},
        Color{0.1f, 0.2f, 0.3f, 0.4f},
        KeyField(key.get()),
    };
    // Each value is written to a type name and a text, then rebuilt from those two alone. Exact
    // equality means the text must keep full float precision and escape the embedded quotes.
    for (const auto& v : values) {
        DynamicValue written(v);
        DynamicValue read = DynamicValue::FromStored(written.storedType, written.storedValue);
        EXPECT_EQ(read.storedType, DynamicValue::TypeNameOf(v));
        EXPECT_TRUE(read.GetValue() == v) << written.storedType << " " << written.storedValue;
    }
    // A field built from a bare id resolves through the registry to the same shared key.
    DynamicValue field(KeyField(12));
    EXPECT_EQ(DynamicValue::FromStored(field.storedType, field.storedValue).As<std::shared_ptr<Key>>(), key);
}

TEST_F(KeysTest, DynamicValueFallsBackForEmptyMalformedAndUnknownStoredText) {
    struct Case {
        const char* type;
        const char* text;
        DynamicValue::Value expect;
        // Empty text means the type's default and is silent. Malformed JSON, JSON of the wrong
        // kind such as a quoted "12" for an int, and an unknown type name also give a default but
        // log one line. An empty type name is read as bool.
        bool logs;
    } cases[] = {
        {"", "", false, false},
        {"", "true", true, false},
        {"int", "", 0, false},
        {"string", "", std::string(), false},
        {"Vector3", "", Vector3{}, false},
        {"int", "{oops", 0, true},
        {"int", "\"12\"", 0, true},
        {"Vector2", "[1]", Vector2{}, true},
        {"Sprocket", "1", false, true},
    };
    for (const auto& c : cases) {
        // Cleared for each case so that the line count below belongs to that case alone.
        Log::ClearMemory();
        DynamicValue d = DynamicValue::FromStored(c.type, c.text);
        EXPECT_TRUE(d.GetValue() == c.expect) << c.type << " " << c.text;
        EXPECT_EQ(Log::Lines().size(), c.logs ? 1u : 0u) << c.type << " " << c.text;
    }
}

TEST_F(KeysTest, DynamicValueRefusesUnsupportedTypesAndHoldsObjects) {
    try {
        DynamicValue d{2.0};
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "Object of type double is not supported by DynamicValue");
    }
    auto* go = GameObject::Create("thing");
    DynamicValue obj(static_cast<Object*>(go));
    // The stored type name comes from the object's actual class, although it was passed in as
    // Object.
    EXPECT_EQ(obj.storedType, "GameObject");
    EXPECT_EQ(obj.As<GameObject*>(), go);
    EXPECT_EQ(obj.As<Transform*>(), nullptr);
    // An empty value releases the held object, and the result then compares equal to an empty
    // value.
    obj.SetValue(std::monostate{});
    EXPECT_EQ(obj.As<GameObject*>(), nullptr);
    EXPECT_TRUE(obj.Compare(std::monostate{}, ComparisonMode::Equal));
}

TEST_F(KeysTest, CompareOrdersTheCheckAgainstTheHeldNumber) {
    struct Case {
        // The check value is the left operand: GreaterThan asks whether check > held, so held 5
        // with check 7 is true and with check 3 is false. Strings support only equality tests, and
        // an ordering mode on them returns false. An empty check against a number is unequal and
        // doesn't throw.
        DynamicValue::Value held, check;
        ComparisonMode mode;
        bool result;
    } cases[] = {
        {5, 7, ComparisonMode::GreaterThan, true},
        {5, 3, ComparisonMode::GreaterThan, false},
        {5, 3, ComparisonMode::LessThan, true},
        {5, 5, ComparisonMode::LessThan, false},
        {5, 5, ComparisonMode::Equal, true},
        {5, 6, ComparisonMode::NotEqual, true},
        {1.5f, 2.5f, ComparisonMode::GreaterThan, true},
        {1.5f, 1.5f, ComparisonMode::NotEqual, false},
        {std::string("a"), std::string("a"), ComparisonMode::Equal, true},
        {std::string("a"), std::string("b"), ComparisonMode::NotEqual, true},
        {std::string("a"), std::string("b"), ComparisonMode::GreaterThan, false},
        {5, std::monostate{}, ComparisonMode::Equal, false},
    };
    for (const auto& c : cases) {
        DynamicValue d(c.held);
        EXPECT_EQ(d.Compare(c.check, c.mode), c.result)
            << DynamicValue::TypeNameOf(c.held) << " mode " << static_cast<int>(c.mode);
    }
    DynamicValue five(DynamicValue::Value(5));
    try {
        // Numbers of different kinds are not converted to each other, so comparing a held int with
        // 5.0f throws even for Equal.
        five.Compare(DynamicValue::Value(5.0f), ComparisonMode::Equal);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Object of type float is not a number type or is not supported with int");
    }
    EXPECT_THROW(five.Compare(5.0, ComparisonMode::Equal), std::invalid_argument);
}

TEST_F(KeysTest, KeyFieldsAreEqualWhenTheyResolveToOneKey) {
    auto key = Make(3, "K");
    Key::InitializeKeys({key});
    KeyField a(3), b(key.get()), missing(99), missing2(99);
    // Equality looks at the resolved key, so a differing guid has no effect. The hashes must then
    // match as well, or equal fields would land in different buckets of a hashed container.
    b.guid = "different";
    EXPECT_TRUE(a == b);
    EXPECT_EQ(std::hash<KeyField>()(a), std::hash<KeyField>()(b));
    EXPECT_TRUE(missing == missing);
    // Two separate fields with the same unresolved id are not equal, though an unresolved field
    // still equals itself.
    EXPECT_FALSE(missing == missing2);
    EXPECT_FALSE(a == missing);
    EXPECT_EQ(a.Key(), key);
}

TEST_F(KeysTest, PreferenceSaveDataReadsAndWritesItsKindWithDefaults) {
    PreferenceSaveData p(2, "_Volume");
    p.prefsKey = "Volume";
    p.valueType = PreferenceSaveData::ValueType::Float;
    p.defaultFloatValue = 0.8f;
    SaveDataMap out;
    // Nothing is stored yet, so the export carries the default, 0.8. The preference name is used
    // as it stands, without the id that Key::Save appends.
    p.GetSaveData(out);
    EXPECT_EQ(out["Volume"].key, "Volume");
    EXPECT_FLOAT_EQ(std::get<float>(out["Volume"].value), 0.8f);

    // Text is parsed into the preference's own kind, so "0.25" is stored as a float. Text that
    // doesn't parse, such as "loud", stores the default instead.
    p.SetSaveData({{"Volume", {"Volume", std::string("0.25")}}});
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Volume"), 0.25f);
    p.SetSaveData({{"Volume", {"Volume", std::string("loud")}}});
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Volume"), 0.8f);
    p.SetSaveData({});
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Volume"), 0.8f);

    PreferenceSaveData s(3, "Nick");
    s.prefsKey = "Nick";
    s.defaultStringValue = "anon";
    // No valueType was set on this one and it behaves as a string preference, so the int 12 is
    // stored as "12".
    s.SetSaveData({{"Nick", {"Nick", 12}}});
    EXPECT_EQ(Prefs::GetString("Nick"), "12");
    s.GetSaveData(out);
    EXPECT_EQ(std::get<std::string>(out["Nick"].value), "12");
}

// Points the persistent data path at a temporary folder so that these tests never touch the real
// one.
class PersistentFilesTest : public KeysTest {
protected:
    void SetUp() override {
        KeysTest::SetUp();
        // Must be read before the path is replaced, since TearDown restores it from here.
        saved_ = Application::persistentDataPath();
        // The process id keeps test processes running at the same time out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() / ("mintline-keys-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        Application::SetPersistentDataPath(dir_.string());
    }
    void TearDown() override {
        Application::SetPersistentDataPath(saved_);
        std::filesystem::remove_all(dir_);
        KeysTest::TearDown();
    }
    std::string saved_;
    std::filesystem::path dir_;
};

// A path is judged by its parts as well as by where it ends up: "a/../x.json" would stay inside
// the folder but is refused for containing "..". Single dots are allowed within a path, but "." or
// an empty path names no file. Backslashes are refused too.
TEST_F(PersistentFilesTest, PathsMustStayInsideTheFolder) {
    struct Case {
        const char* rel;
        bool ok;
    } cases[] = {
        {"AssetList.json", true},
        {"sub/dir/x.json", true},
        {"./x.json", true},
        {"a/./b.json", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../x.json", false},
        {"a/../../x.json", false},
        {"a/../x.json", false},
        {"/etc/passwd", false},
        {"a\\..\\x.json", false},
    };
    for (const auto& c : cases) {
        auto p = PersistentData::ResolvePath(c.rel);
        EXPECT_EQ(p.has_value(), c.ok) << c.rel;
        if (p) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            EXPECT_EQ(p->string().rfind(dir_.string(), 0), 0u) << c.rel;
        }
    }
    // Without a base folder even a plain file name resolves to nothing.
    Application::SetPersistentDataPath("");
    EXPECT_FALSE(PersistentData::ResolvePath("x.json"));
}

TEST_F(PersistentFilesTest, JsonFilesRoundTripAndBadInputYieldsNone) {
    nlohmann::json doc = {{"keys", {1, 2, 3}}, {"name", "list"}};
    // Only the top folder exists at this point, so WriteJson has to create "sub" itself.
    ASSERT_TRUE(PersistentData::WriteJson("sub/list.json", doc));
    auto back = PersistentData::ReadJson("sub/list.json");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, doc);

    // A missing file is an ordinary result and leaves the log empty, whereas a refused path or
    // unparsable content is logged.
    EXPECT_FALSE(PersistentData::ReadJson("missing.json"));
    EXPECT_EQ(Log::Lines().size(), 0u);

    EXPECT_FALSE(PersistentData::WriteJson("../escape.json", doc));
    EXPECT_FALSE(std::filesystem::exists(dir_.parent_path() / "escape.json"));
    EXPECT_EQ(Log::Count("Refused persistent data path ../escape.json"), 1u);
    EXPECT_FALSE(PersistentData::ReadJson("/etc/hostname"));

    // The temporary stream closes at the end of this statement, so the cut-off text is on disk
    // before it is read back.
    std::ofstream(dir_ / "broken.json") << "{\"keys\": [1, 2";
    EXPECT_FALSE(PersistentData::ReadJson("broken.json"));
    EXPECT_EQ(Log::Count("Can't parse persistent data file"), 1u);
}

// Values written through the facade are read back through Prefs and the reverse deletion is
// visible there too, so both work on one store.
TEST_F(KeysTest, FacadeForwardsToThePreferenceStore) {
    PersistentData::SetInt("i", 3);
    PersistentData::SetFloat("f", 0.5f);
    PersistentData::SetString("s", "t");
    EXPECT_EQ(Prefs::GetInt("i"), 3);
    EXPECT_EQ(PersistentData::GetFloat("f", 0), 0.5f);
    EXPECT_EQ(PersistentData::GetString("s", ""), "t");
    EXPECT_EQ(PersistentData::GetInt("s", 9), 9);  // wrong kind reads the default
    PersistentData::DeleteKey("i");
    EXPECT_FALSE(PersistentData::HasKey("i"));
    PersistentData::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("s"));
}

TEST_F(KeysTest, TagRunsOnlyWhileEnabledAndTakesItsTypeName) {
    auto* host = GameObject::Create("host");
    Component* connection = host->transform();
    auto* target = GameObject::Create("target");
    MarkTag tag;
    tag.name = "renamed me";
    // Before Initialize the tag has no connection to search, so the lookup gives null.
    EXPECT_EQ(tag.GetComponent<Transform>(), nullptr);
    // Stores the connection for later lookups and replaces any name set earlier with the class
    // name.
    tag.Initialize(connection);
    EXPECT_EQ(tag.name, "MarkTag");
    EXPECT_EQ(tag.GetComponent<Transform>(), host->transform());
    tag.RunTag(connection, target);
    tag.enabled = false;
    // RunTag returns without calling Run while the tag is disabled, so host never reaches seen.
    tag.RunTag(connection, host);
    EXPECT_EQ(tag.seen, std::vector<GameObject*>{target});
}
