// Asset bundles: the file format and its checks, bundle paths, the asset list, the packer, task
// progress, and the asset manager's start sequence offline and against a real HTTP server on
// loopback (good answers first, then hostile ones, each refused without writing outside the
// download cache).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "fixture.h"
#include "framework/core/asset_bundle.h"
#include "framework/core/asset_list.h"
#include "framework/core/asset_manager.h"
#include "framework/core/bundle_packer.h"
#include "framework/core/entity.h"
#include "framework/core/key.h"
#include "framework/core/sha256.h"
#include "framework/core/task_observer.h"
#include "http_server.h"
#include "platform/application.h"

using namespace Tarnwick;
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Creates the folders on the way. Binary mode keeps the bytes as given, and the temporary stream
// closes the file within the statement, so it can be read back at once.
void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string. The comparisons that use this then fail
// on the content and not with an exception.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file under `root`, relative, sorted.
std::set<std::string> FilesUnder(const fs::path& root) {
    std::set<std::string> files;
    std::error_code ec;
    // The error code versions do not throw: a root that does not exist gives an empty set, which
    // is how a run that wrote nothing looks.
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) files.insert(fs::relative(it->path(), root).generic_string());
    return files;
}

// Id 7 gives type "Key" with {"id": 7} as its data. The key's name is not in here: it comes from
// the name of the file.
std::string KeyAsset(int id) { return json{{"type", "Key"}, {"data", {{"id", id}}}}.dump(); }

// A bundle source folder with keys named per asset file.
void KeyBundle(const fs::path& src, const std::string& bundle,
               const std::vector<std::pair<std::string, int>>& keys,
               const std::vector<std::string>& dependencies = {}) {
    // This file is what makes a folder a bundle, so it is written even when there are no
    // dependencies. Each key then gets a file named after it.
    WriteText(src / bundle / "bundle.json", json{{"dependencies", dependencies}}.dump());
    for (const auto& [name, id] : keys) WriteText(src / bundle / (name + ".json"), KeyAsset(id));
}

// Keeps the order in which the content was loaded, which the dependency test relies on.
std::vector<std::string> ContentNames() {
    std::vector<std::string> names;
    for (const auto& a : AssetManager::allContent()) names.push_back(a->name);
    return names;
}

// ---- file format, paths, checksums, lists ------------------------------------------------------

TEST(Sha256Test, KnownDigests) {
    EXPECT_EQ(Sha256::HexOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::HexOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Two blocks, with the length spilling into the second.
    EXPECT_EQ(Sha256::HexOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // Pieces of 999 bytes do not line up with the 64-byte blocks, so bytes have to be carried over
    // from call to call. After 1001 full pieces one byte is left, and substr shortens the last
    // piece to it.
    Sha256 pieces;
    std::string million(1000000, 'a');
    for (std::size_t i = 0; i < million.size(); i += 999) pieces.Update(million.substr(i, 999));
    EXPECT_EQ(Sha256::Hex(pieces.Finish()),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

struct PathCase {
    const char* label;
    // A std::string and not a char pointer, so that a path can hold a NUL byte in the middle.
    std::string path;
    bool safe;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.label; }

class BundlePathTest : public ::testing::TestWithParam<PathCase> {};

// Bundle names become both file paths and parts of a URL, so one rule decides which names are
// accepted before either is built.
TEST_P(BundlePathTest, OnlyPlainRelativePathsNameABundle) {
    EXPECT_EQ(IsSafeBundlePath(GetParam().path), GetParam().safe) << GetParam().label;
}

// The NUL case passes its length, 3, by hand. Without it the literal would end at the NUL and test
// the plain name "a", which is accepted.
INSTANTIATE_TEST_SUITE_P(
    Paths, BundlePathTest,
    ::testing::Values(
        PathCase{"a plain name", "popups", true}, PathCase{"a name in folders", "ui/texts/en", true},
        PathCase{"a patch name", "keys.patch", true}, PathCase{"an empty path", "", false},
        PathCase{"an absolute path", "/etc/passwd", false}, PathCase{"a parent step", "../evil", false},
        PathCase{"a parent step inside", "a/../../b", false}, PathCase{"a backslash", "a\\b", false},
        PathCase{"a NUL", std::string("a\0b", 3), false}, PathCase{"an empty part", "a//b", false},
        PathCase{"a trailing slash", "a/", false}, PathCase{"a dot part", "./a", false}),
    [](const ::testing::TestParamInfo<PathCase>& info) {
        std::string n = info.param.label;
        // Test names may not hold spaces, so "a NUL" becomes a_NUL. Labels must still differ after
        // this. The cast is there because isalnum is undefined for negative values, which a plain
        // char can have.
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST(BundleFileTest, RoundTripsAndRefusesDamagedFiles) {
    // Each asset is a name, a type and its data as JSON text. A text asset's data is a JSON
    // string, so the quotes that dump adds belong there.
    std::string bytes = AssetBundle::Encode(
        "texts", {{"hello", "Text", json("hi there").dump()}, {"coin", "Key", json{{"id", 7}}.dump()}});
    std::string error;
    auto bundle = AssetBundle::Decode(bytes, error);
    ASSERT_TRUE(bundle) << error;
    EXPECT_EQ(bundle->name, "texts");
    ASSERT_EQ(bundle->assets.size(), 2u);
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("hello")->text, "hi there");
    EXPECT_EQ(bundle->LoadAsset<Key>("coin")->id, 7);
    // Asking for an asset under the wrong type gives null instead of the object, so callers can
    // look by type.
    EXPECT_EQ(bundle->LoadAsset<Key>("hello"), nullptr);

    std::string flipped = bytes;
    // Changes one bit and keeps the length, so the size checks pass and only the checksum can
    // notice.
    flipped[bytes.size() / 2] ^= 0x20;
    std::string wrongVersion = bytes;
    // The format number follows the eight bytes of magic. The checksum is not brought up to date
    // here, yet the error names the format: the version is looked at before the checksum.
    wrongVersion[8] = 9;
    // The last two cases come from Encode and so have a valid checksum. They get past the checks
    // on the file itself and fail on what the assets contain.
    struct Case {
        const char* label;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"cut short", bytes.substr(0, bytes.size() - 10), "bundle file cut short"},
        {"longer", bytes + "x", "bundle file too long"},
        {"flipped byte", flipped, "bundle checksum mismatch"},
        {"wrong magic", "MLBUNDLX" + bytes.substr(8), "not a bundle file"},
        {"future format", wrongVersion, "unsupported bundle format 9"},
        {"empty", "", "not a bundle file"},
        {"unknown type", AssetBundle::Encode("x", {{"a", "Sprite", "{}"}}), "unknown asset type Sprite"},
        {"bad key data", AssetBundle::Encode("x", {{"a", "Key", R"({"id":"seven"})"}}),
         "needs an integer \"id\""},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(AssetBundle::Decode(c.bytes, why), nullptr) << c.label;
        EXPECT_NE(why.find(c.error), std::string::npos) << c.label << ": " << why;
    }
}

// Goes from a manifest to a list, through changes of version, to JSON and back, and then feeds the
// reader lists it must refuse.
TEST(AssetListTest, FindsSetsAndReadsOnlyWellFormedLists) {
    AssetBundleManifest m;
    m.bundles = {{"popups", {}, 1, std::string(64, '0')}, {"keys.patch", {}, 1, std::string(64, '0')}};
    AssetList list(m);
    ASSERT_EQ(list.list.size(), 2u);
    // The variant is the ending of the bundle's name with its dot, taken off when the list is
    // built.
    EXPECT_EQ(list.list[1].variant, ".patch");
    EXPECT_EQ(list.Find("popups").version, 0u);
    // The folder a.b has a dot as well. The variant must come from the last part of the path, or
    // it would be ".b/c.patch".
    AssetBundleInformation missing = list.Find("ui/a.b/c.patch");
    EXPECT_EQ(missing.version, 0u);
    EXPECT_EQ(missing.variant, ".patch");
    EXPECT_EQ(list.list.size(), 2u);  // Find adds nothing
    list.SetVersion("popups", 3);
    // Unlike Find, SetVersion adds a path it does not know. The number is the largest that fits in
    // 32 unsigned bits.
    list.SetVersion("new", 4294967295u);
    EXPECT_EQ(list.Find("popups").version, 3u);
    EXPECT_EQ(list.Find("new").version, 4294967295u);

    std::string error;
    // Comparing the JSON of both lists covers paths and versions at once, including the largest
    // version, which must not lose digits on the way.
    auto back = AssetList::FromJson(list.ToJson(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->ToJson(), list.ToJson());

    // The version case is 4294967296, one more than the largest accepted above, so the two cases
    // together pin the limit. A number that does not fit is refused and not wrapped round to 0.
    struct Case {
        const char* label;
        const char* text;
        const char* error;
    } cases[] = {
        {"not an object", "[1]", "JSON object"},
        {"negative manifest version", R"({"manifestVersion": -1})", "manifestVersion"},
        {"version above 32 bits", R"({"list": [{"path": "a", "version": 4294967296}]})", "whole number"},
        {"fractional version", R"({"list": [{"path": "a", "version": 1.5}]})", "whole number"},
        {"parent step", R"({"list": [{"path": "../a", "version": 1}]})", "path refused"},
        {"absolute", R"({"list": [{"path": "/tmp/a"}]})", "path refused"},
        {"no path", R"({"list": [{"version": 1}]})", "needs a \"path\""},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(AssetList::FromJson(json::parse(c.text), why), nullptr) << c.label;
        EXPECT_NE(why.find(c.error), std::string::npos) << c.label << ": " << why;
    }
}

// ---- task progress ------------------------------------------------------------------------------

struct FakeTask : ITask {
    // A task whose progress the test sets by hand through the public fields. The observer is given
    // its address, so a fake must outlive its registration.
    FakeTask(std::string k, std::string m, int t, int c)
        : key(std::move(k)), message(std::move(m)), total(t), done(c) {}
    std::string key, message;
    int total, done;
    std::string TaskKey() const override { return key; }
    std::string TaskMessage() const override { return message; }
    int TotalTasks() const override { return total; }
    int CompletedTasks() const override { return done; }
};

class TaskObserverTest : public EngineTest {};

TEST_F(TaskObserverTest, ProgressAndMessagesPerKey) {
    EXPECT_FLOAT_EQ(TaskObserver::GetLoadedPercent("Loading"), 1.0f);
    EXPECT_EQ(TaskObserver::GetTaskMessage("Loading"), "");
    int updates = 0;
    TaskObserver::OnTasksUpdated.Add([&] { ++updates; });
    // Three tasks share a key and one has another. The first is finished from the start, which
    // tests that finished work still counts towards progress but is no longer announced.
    FakeTask finished("Loading", "done already", 2, 2), first("Loading", "first", 4, 1),
        second("Loading", "second", 2, 0), other("Other", "elsewhere", 1, 0);
    for (ITask* t : std::initializer_list<ITask*>{&finished, &first, &second, &other})
        TaskObserver::RegisterTask(t);
    EXPECT_EQ(updates, 4);
    // Finished tasks count as well, until they are deregistered.
    EXPECT_EQ(TaskObserver::GetTaskCount("Loading"), 3);
    // Work is summed over the key's tasks and then divided: 2 + 1 + 0 done out of 2 + 4 + 2.
    // Averaging the tasks' own percentages would give another figure.
    EXPECT_FLOAT_EQ(TaskObserver::GetLoadedPercent("Loading"), 3.0f / 8.0f);
    EXPECT_EQ(TaskObserver::GetTaskMessage("Loading"), "first");
    // Nothing tells the observer about this change. The next message is right only because it asks
    // the tasks each time and takes the first unfinished one in order of registration.
    first.done = 4;
    EXPECT_EQ(TaskObserver::GetTaskMessage("Loading"), "second");

    TaskObserver::DeregisterTask(&second);
    TaskObserver::DeregisterTask(&second);  // not there any more: no event
    EXPECT_EQ(updates, 5);
    // With second gone, 2 + 4 out of 2 + 4 are done.
    EXPECT_FLOAT_EQ(TaskObserver::GetLoadedPercent("Loading"), 1.0f);

    FakeTask empty("Empty", "nothing to do", 0, 0);
    TaskObserver::RegisterTask(&empty);
    // A task with nothing to do counts as complete. A plain division would be 0 by 0 here.
    EXPECT_FLOAT_EQ(TaskObserver::GetLoadedPercent("Empty"), 1.0f);
    EXPECT_EQ(TaskObserver::GetTaskCount("Unseen"), 0);
}

// ---- the packer ---------------------------------------------------------------------------------

class PackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep parallel processes, and the tests of this class,
        // out of each other's folders.
        root = fs::temp_directory_path() / ("mintline-pack-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

// Packs a small source tree and reads the result with the game's own decoder, so the writer and
// the reader are checked against each other.
TEST_F(PackerTest, PacksFoldersIntoBundlesAndAManifestTheGameAccepts) {
    KeyBundle(root / "src", "base", {{"Coin", 1}});
    KeyBundle(root / "src", "ui/popups", {{"Hello", 2}}, {"base"});
    WriteText(root / "src/ui/popups/greeting.txt", "Welcome!");
    std::vector<BundlePacker::Written> written;
    std::string error;
    ASSERT_TRUE(BundlePacker::Pack(root / "src", root / "out", written, error)) << error;
    // Besides the two bundles there is a third file, Android, which is itself a bundle and holds
    // the manifest.
    EXPECT_EQ(FilesUnder(root / "out"), (std::set<std::string>{"Android", "base", "ui/popups"}));

    std::string why;
    auto manifestBundle = AssetBundle::Decode(ReadText(root / "out/Android"), why);
    ASSERT_TRUE(manifestBundle) << why;
    auto manifest = manifestBundle->LoadAsset<AssetBundleManifest>("AssetBundleManifest");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->GetAllAssetBundles(), (std::vector<std::string>{"base", "ui/popups"}));
    EXPECT_EQ(manifest->GetDirectDependencies("ui/popups"), (std::vector<std::string>{"base"}));
    std::string popups = ReadText(root / "out/ui/popups");
    EXPECT_EQ(manifest->Find("ui/popups")->size, popups.size());
    // Length and digest in the manifest describe the written file byte for byte. The asset manager
    // compares a download with them, so they must be taken from the final bytes.
    EXPECT_EQ(manifest->Find("ui/popups")->sha256, Sha256::HexOf(popups));
    auto bundle = AssetBundle::Decode(popups, why);
    ASSERT_TRUE(bundle) << why;
    // A .txt file becomes a text asset as it is, named without its ending.
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("greeting")->text, "Welcome!");
    EXPECT_EQ(bundle->LoadAsset<Key>("Hello")->id, 2);
}

TEST_F(PackerTest, RefusesBadSourcesAndWritesNothing) {
    struct Case {
        const char* label;
        // Gets the empty source folder and writes the one bad tree of its case.
        std::function<void(const fs::path&)> make;
        const char* error;
    } cases[] = {
        {"a missing dependency",
         [](const fs::path& s) {
             KeyBundle(s, "a", {{"K", 1}}, {"nowhere"});
         },
         "which the manifest does not list"},
        {"a bundle depending on itself",
         [](const fs::path& s) {
             // A cycle of one: such a bundle would have to be loaded before itself.
             KeyBundle(s, "a", {{"K", 1}}, {"a"});
         },
         "depends on itself"},
        {"a bundle named like the manifest",
         [](const fs::path& s) {
             // The manifest is written under this very name, so a bundle called the same would
             // take its place.
             KeyBundle(s, "Android", {{"K", 1}});
         },
         "cannot be a bundle name"},
        {"a bundle inside a bundle",
         [](const fs::path& s) {
             KeyBundle(s, "a", {{"K", 1}});
             // On disk "a" becomes a file, which leaves no folder for "a/b" to go into.
             KeyBundle(s, "a/b", {{"L", 2}});
         },
         "lies inside bundle a"},
        {"an unknown asset type",
         [](const fs::path& s) {
             // Writes bundle.json alone, so the file added on the next line is the bundle's only
             // asset and the only possible cause of the error.
             KeyBundle(s, "a", {});
             WriteText(s / "a/x.json", R"({"type": "Mesh", "data": {}})");
         },
         "unknown asset type Mesh"},
        {"bad asset data",
         [](const fs::path& s) {
             KeyBundle(s, "a", {});
             WriteText(s / "a/x.json", R"({"type": "Key", "data": {"id": 1.5}})");
         },
         "needs an integer \"id\""},
        {"a file that is not JSON",
         [](const fs::path& s) {
             KeyBundle(s, "a", {});
             WriteText(s / "a/x.json", "{oops");
         },
         "is not JSON"},
        {"another kind of file",
         [](const fs::path& s) {
             KeyBundle(s, "a", {});
             WriteText(s / "a/x.png", "png");
         },
         "only .json and .txt"},
    };
    for (const auto& c : cases) {
        // Starts each case from nothing. Sources left by the case before would raise their own
        // error first.
        fs::remove_all(root);
        c.make(root / "src");
        std::vector<BundlePacker::Written> written;
        std::string error;
        EXPECT_FALSE(BundlePacker::Pack(root / "src", root / "out", written, error)) << c.label;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.label << ": " << error;
        // Not even the output folder may exist, so the sources have to be checked in full before
        // the first file is written.
        EXPECT_FALSE(fs::exists(root / "out")) << c.label;
    }
}

// Packs the sources again into a temporary folder and compares digests, so an edited source
// without a new pack fails. This needs the packer to give the same bytes for the same input, with
// no times or chance ordering in them.
TEST(PackagedBundlesTest, TheCommittedBundlesMatchTheirSources) {
    const fs::path assets = Resources::AssetDir();
    const fs::path out = fs::temp_directory_path() / ("mintline-repack-" + std::to_string(::getpid()));
    fs::remove_all(out);
    std::vector<BundlePacker::Written> written;
    std::string error;
    ASSERT_TRUE(BundlePacker::Pack(assets / "bundles-src", out, written, error)) << error;
    ASSERT_FALSE(written.empty());
    for (const auto& w : written)
        EXPECT_EQ(Sha256::HexOf(ReadText(assets / "bundles" / w.path)), w.sha256)
            << w.path << " is stale: run build/mintline-pack";
    fs::remove_all(out);
}

// ---- the asset manager --------------------------------------------------------------------------

class AssetManagerTest : public EngineTest {
protected:
    // Gives each test a data folder of its own and a freshly packed set of packaged bundles, so no
    // cached download or saved list from another test is found.
    void SetUp() override {
        EngineTest::SetUp();
        // The key registry is not cleared with the world, so it is reset by hand here, in TearDown
        // and between two starts in one test.
        Key::ResetRegistry();
        root = fs::temp_directory_path() / ("mintline-bundles-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        persistent = root / "persistent";
        fs::create_directories(persistent);
        // The data path belongs to the whole process. It is kept here so that TearDown can give it
        // back to the tests that follow.
        savedPersistent = Application::persistentDataPath();
        Application::SetPersistentDataPath(persistent.string());
        // Packaged: "base" (one key) and "popups" (one key, needs base).
        KeyBundle(root / "packaged-src", "base", {{"Packaged", 10}});
        KeyBundle(root / "packaged-src", "popups", {{"PackagedPopup", 11}}, {"base"});
        Pack(root / "packaged-src", root / "streaming");
    }
    void TearDown() override {
        EngineTest::TearDown();
        Key::ResetRegistry();
        Application::SetPersistentDataPath(savedPersistent);
        // Comes last, when the engine has been taken down and the data path points elsewhere
        // again.
        fs::remove_all(root);
    }

    static std::vector<BundlePacker::Written> Pack(const fs::path& src, const fs::path& out) {
        std::vector<BundlePacker::Written> written;
        std::string error;
        EXPECT_TRUE(BundlePacker::Pack(src, out, written, error)) << error;
        return written;
    }

    // The server's set: "base" with another key name, the same "popups".
    void ServeGoodSet(TestHttpServer& server, std::uint32_t baseVersion) {
        // The server's key has the packaged one's id, 10, but another name. KeyName(10) therefore
        // tells which copy of base was loaded, and most tests below depend on that.
        KeyBundle(root / "server-src", "base", {{"FromServer", 10}});
        KeyBundle(root / "server-src", "popups", {{"PackagedPopup", 11}}, {"base"});
        Pack(root / "server-src", root / "server");
        // The list names base only. Bundles it leaves out, like popups, count as version 0.
        server.Set(
            "/Android/AssetList.json",
            {200,
             json{{"manifestVersion", 2}, {"list", {{{"path", "base"}, {"version", baseVersion}}}}}.dump()});
        for (const char* f : {"Android", "base", "popups"})
            server.Set(std::string("/Android/") + f, {200, ReadText(root / "server" / f)});
    }

    AssetManager* Start(const std::string& baseURL, bool offline = false) {
        GameObject* go = GameObject::Create("Tarnwick.AssetManager");
        // The settings are filled in between BeginBuild and EndBuild, before the component is put
        // to work. The start sequence waits for the first frame, so a test may still change fields
        // once Start has returned, as several do with forceClearCache or maxListBytes.
        engine::BeginBuild();
        auto* m = go->AddComponent<AssetManager>();
        m->useAssetBundles = true;
        m->forceOffline = offline;
        m->baseURL = baseURL;
        m->streamingAssetsPath = (root / "streaming").string();
        m->requestTimeout = 2.0f;
        engine::EndBuild();
        return m;
    }
    // Frames (with real time for the HTTP worker) until the start sequence ends.
    static int RunUntilLoaded(AssetManager* m, double maxSeconds = 10) {
        int frames = 0;
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
        // At least one frame runs before Loading is asked, as the sequence begins inside a frame.
        // The short sleep matters: simulated frames take almost no real time, and the HTTP worker
        // needs some to answer.
        do {
            Frames(1);
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (m->Loading() && std::chrono::steady_clock::now() < until);
        // Giving up after maxSeconds is not reported here. The caller notices it through its own
        // checks on what was loaded.
        return frames;
    }
    // What the run wrote under the temporary root, besides the source and packaged folders.
    std::set<std::string> Written() const {
        std::set<std::string> out;
        for (const auto& f : FilesUnder(persistent)) out.insert(f);
        return out;
    }
    std::string KeyName(int id) const {
        auto k = Key::GetKey(id);
        return k ? k->name : "<none>";
    }

    fs::path root, persistent;
    std::string savedPersistent;
};

TEST_F(AssetManagerTest, OfflineNeverContactsTheServerAndLoadsEveryPackagedBundle) {
    TestHttpServer server;
    ASSERT_TRUE(server.running());
    // A complete and newer set is on offer, so contacting the server by mistake would change the
    // key's name as well as the request count.
    ServeGoodSet(server, 5);
    // The tests that look up keys by id do this before the assets load.
    Key::Run();
    AssetManager::Initialize();
    AssetManager* m = Start(server.url(), /*offline=*/true);
    int done = 0;
    AssetManager::InvokeOnAssetsLoaded([&] { ++done; });
    // The manager registers as a task only when its sequence begins, which no frame has done yet.
    // After the run it has to be gone again.
    EXPECT_EQ(TaskObserver::GetTaskCount("Loading"), 0);
    RunUntilLoaded(m);

    EXPECT_EQ(server.TotalRequests(), 0);
    EXPECT_TRUE(AssetManager::AssetsReady());
    EXPECT_EQ(done, 1);
    // Offline the local list takes the place of the server's, so the later steps need no case of
    // their own.
    EXPECT_EQ(m->serverUpdateList.ToJson(), m->localUpdateList.ToJson());
    EXPECT_EQ(Log::Count("No LOCAL patch list exists, using default"), 1u);
    EXPECT_EQ(ContentNames(), (std::vector<std::string>{"Packaged", "PackagedPopup"}));
    EXPECT_TRUE(Key::ready());
    EXPECT_EQ(KeyName(10), "Packaged");
    EXPECT_EQ(m->CompletedTasks(), m->TotalTasks());
    EXPECT_EQ(m->TotalTasks(), 6);  // list 2, manifest 2, two bundles
    EXPECT_EQ(TaskObserver::GetTaskCount("Loading"), 0);
    EXPECT_EQ(Written(), (std::set<std::string>{"AssetList.json"}));
    // Nothing came from the server, so no version was recorded.
    EXPECT_EQ(json::parse(ReadText(persistent / "AssetList.json"))["list"].size(), 0u);
    AssetManager::InvokeOnAssetsLoaded([&] { ++done; });  // ready: runs at once
    EXPECT_EQ(done, 2);
}

// Three starts on one data folder, as if the game were opened three times: with an empty cache,
// with a matching one, and with a new version and the cache cleared.
TEST_F(AssetManagerTest, ServerBundlesAreCheckedCachedByVersionAndReused) {
    TestHttpServer server;
    ServeGoodSet(server, 3);
    Key::Run();
    AssetManager::Initialize();
    AssetManager* m = Start(server.url());
    RunUntilLoaded(m);

    EXPECT_TRUE(AssetManager::AssetsReady());
    EXPECT_EQ(KeyName(10), "FromServer");
    EXPECT_EQ(m->localUpdateList.Find("base").version, 3u);
    EXPECT_EQ(server.Requests("/Android/AssetList.json"), 1);
    EXPECT_EQ(server.Requests("/Android/Android"), 1);
    EXPECT_EQ(server.Requests("/Android/base"), 1);
    // Cache files are named after the bundle and its version: the manifest takes manifestVersion
    // 2, base takes 3 from the list, and popups takes 0 because the list leaves it out.
    EXPECT_EQ(Written(), (std::set<std::string>{"AssetList.json", "AssetBundleCache/Android/Android.v2",
                                                "AssetBundleCache/Android/base.v3",
                                                "AssetBundleCache/Android/popups.v0"}));
    auto saved = json::parse(ReadText(persistent / "AssetList.json"));
    EXPECT_EQ(saved["list"][0]["path"], "base");
    EXPECT_EQ(saved["list"][0]["version"], 3);

    // The next start finds the same versions in the cache: only the list is asked for again.
    engine::ResetWorld();
    Key::ResetRegistry();
    Key::Run();
    AssetManager::Initialize();
    m = Start(server.url());
    RunUntilLoaded(m);
    EXPECT_EQ(KeyName(10), "FromServer");
    // The server's counts run on across the starts: the list is now at 2, while the 1 for the
    // manifest and for base means they were not asked for again.
    EXPECT_EQ(server.Requests("/Android/AssetList.json"), 2);
    EXPECT_EQ(server.Requests("/Android/Android"), 1);
    EXPECT_EQ(server.Requests("/Android/base"), 1);
    EXPECT_EQ(m->localUpdateList.Find("base").version, 3u);

    // A newer version is downloaded and replaces the old copy; forceClearCache starts empty.
    engine::ResetWorld();
    Key::ResetRegistry();
    // Only the number in the list goes up. The bundle's content is the same, so the version alone
    // tells the client that something is new.
    ServeGoodSet(server, 4);
    m = Start(server.url());
    m->forceClearCache = true;
    RunUntilLoaded(m);
    EXPECT_EQ(server.Requests("/Android/base"), 2);
    // The manifest's version is still 2, so this second request is owed to the cleared cache.
    EXPECT_EQ(server.Requests("/Android/Android"), 2);
    EXPECT_EQ(Written(), (std::set<std::string>{"AssetList.json", "AssetBundleCache/Android/Android.v2",
                                                "AssetBundleCache/Android/base.v4",
                                                "AssetBundleCache/Android/popups.v0"}));
}

TEST_F(AssetManagerTest, FramesGoOnWhileTheServerIsSlow) {
    TestHttpServer server;
    ServeGoodSet(server, 1);
    // The same list as the one just served, with a delay added. The second it takes is below the 2
    // s timeout of Start, so the answer comes late but counts.
    TestHttpServer::Reply slow{200, R"({"manifestVersion": 2, "list": [{"path": "base", "version": 1}]})"};
    slow.delaySeconds = 1.0;
    server.Set("/Android/AssetList.json", slow);
    Key::Run();
    AssetManager::Initialize();
    AssetManager* m = Start(server.url());
    const auto before = Time::frameCount();
    Frames(20);  // far quicker than the answer
    // Waiting for the answer must not block a frame. If the request ran on the main thread, the
    // next check would find the loading already over.
    EXPECT_EQ(Time::frameCount() - before, 20);
    EXPECT_TRUE(m->Loading());
    EXPECT_EQ(TaskObserver::GetTaskMessage("Loading"), "Loading Asset List");
    EXPECT_EQ(TaskObserver::GetTaskCount("Loading"), 1);  // the manager itself, while it loads
    EXPECT_FLOAT_EQ(TaskObserver::GetLoadedPercent("Loading"),
                    0.5f);  // the local list read, the server's not
    RunUntilLoaded(m);
    EXPECT_EQ(TaskObserver::GetTaskCount("Loading"), 0);
    EXPECT_TRUE(AssetManager::AssetsReady());
    // The late answer was used and not replaced by the packaged copy.
    EXPECT_EQ(KeyName(10), "FromServer");
}

TEST_F(AssetManagerTest, ADependencyIsLoadedOnceAndHandledBeforeItsDependent) {
    // Manifest order a, b, c; a and b both need c.
    KeyBundle(root / "dep-src", "a", {{"A", 1}}, {"c"});
    KeyBundle(root / "dep-src", "b", {{"B", 2}}, {"c"});
    KeyBundle(root / "dep-src", "c", {{"C", 3}});
    // Removes the usual packaged set, or base and popups would turn up in the content as well.
    fs::remove_all(root / "streaming");
    Pack(root / "dep-src", root / "streaming");
    TestHttpServer server;
    // Serves the very files that are packaged, so the request counts show what was loaded and the
    // content is the same from either side.
    for (const char* f : {"Android", "a", "b", "c"})
        server.Set(std::string("/Android/") + f, {200, ReadText(root / "streaming" / f)});
    server.Set("/Android/AssetList.json", {200, R"({"manifestVersion": 1, "list": []})"});
    AssetManager* m = Start(server.url());
    RunUntilLoaded(m);
    // Handling a pulls in c first, and b then finds c already there. Plain manifest order would
    // give A, B, C.
    EXPECT_EQ(ContentNames(), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(server.Requests("/Android/c"), 1);
    EXPECT_EQ(AssetManager::patches().size(), 3u);
    // Two steps for the list, two for the manifest and one for each of the three bundles. Loading
    // c a second time for b would show here.
    EXPECT_EQ(m->CompletedTasks(), 7);
}

TEST_F(AssetManagerTest, PatchBundlesApplyTheirPatchesAndAddNothing) {
    fs::remove_all(root / "streaming");
    KeyBundle(root / "patch-src", "base", {{"Plain", 20}});
    // The ending .patch decides how a bundle is used: its assets change registered objects with
    // the same id and are not added to the content.
    WriteText(root / "patch-src/keys.patch/bundle.json", "{}");
    WriteText(root / "patch-src/keys.patch/Renamed.json", KeyAsset(30));
    WriteText(root / "patch-src/keys.patch/(Shop) Sword.json",
              json{{"type", "Entity"},
                   {"data",
                    {{"id", 31},
                     {"description", "sharper"},
                     {"unlockedByDefault", false},
                     {"data", {{{"key", "damage"}, {"type", "int"}, {"value", 9}}}}}}}
                  .dump());
    // No object with id 99 is registered, so this patch has no target. It must be logged and
    // skipped without stopping the others.
    WriteText(root / "patch-src/keys.patch/Stray.json", KeyAsset(99));
    Pack(root / "patch-src", root / "streaming");
    // Keys that came with the packaged resources are registered before bundles load.
    auto oldKey = std::make_shared<Key>(30, "Original");
    auto sword = std::make_shared<Entity>(31, "Sword");
    Key::InitializeKeys({oldKey, sword});

    AssetManager* m = Start("", /*offline=*/true);
    RunUntilLoaded(m);
    EXPECT_EQ(ContentNames(), (std::vector<std::string>{"Plain"}));
    EXPECT_EQ(oldKey->name, "Renamed");
    // The file is called "(Shop) Sword", but the part in brackets does not appear in the name.
    EXPECT_EQ(sword->Name(), "Sword");
    EXPECT_EQ(sword->description, "sharper");
    EXPECT_FALSE(sword->unlockedByDefault);
    EXPECT_EQ(sword->GetData<int>("damage", 0), 9);
    EXPECT_EQ(Log::Count("Can't apply patch to Stray as no object exists with ID 99"), 1u);
    // A patch bundle is still recorded as loaded, under its full name with the ending.
    EXPECT_EQ(AssetManager::patches().count("keys.patch"), 1u);
}

TEST_F(AssetManagerTest, WithoutBundlesItIsReadyAtOnceAndAMissingPackagedManifestStopsTheSequence) {
    AssetManager* m = Start("", true);
    // Takes effect because the sequence has not started yet. With bundles switched off there is
    // nothing to load, and the waiting actions run within the next frames.
    m->useAssetBundles = false;
    int raised = 0;
    AssetManager::InvokeOnAssetsLoaded([&] { ++raised; });
    // An empty action is refused with a log line right here. Kept, it would fail only when the
    // actions are run.
    AssetManager::InvokeOnAssetsLoaded(nullptr);
    EXPECT_EQ(Log::Count("Can't invoke an empty action"), 1u);
    Frames(2);
    EXPECT_TRUE(AssetManager::AssetsReady());
    EXPECT_EQ(raised, 1);

    engine::ResetWorld();
    // The packaged manifest is the last thing to fall back on. Without it the bundles' names are
    // unknown, so the manager must stay not ready and load no content.
    fs::remove(root / "streaming/Android");
    m = Start("", true);
    RunUntilLoaded(m);
    EXPECT_FALSE(AssetManager::AssetsReady());
    EXPECT_EQ(Log::Count("Could not access LOCAL manifest at: " + (root / "streaming/Android").string()), 1u);
    EXPECT_TRUE(AssetManager::allContent().empty());
}

// Pins a limit that callers must know: an action registered from within another one is neither run
// at once nor kept for later, so work must not be chained this way.
TEST_F(AssetManagerTest, ActionsAddedWhileAssetsLoadedIsRaisedAreDropped) {
    int outer = 0, inner = 0;
    AssetManager::InvokeOnAssetsLoaded([&] {
        ++outer;
        AssetManager::InvokeOnAssetsLoaded([&] { ++inner; });
    });
    AssetManager* m = Start("", true);
    RunUntilLoaded(m);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 0);
}

// ---- hostile servers ---------------------------------------------------------------------------

struct Hostile {
    // Turned into the test's name by the generator at the end, so labels must stay different once
    // spaces become underscores.
    const char* label;
    // Changes a good server set (list, manifest, base, popups already served).
    std::function<void(TestHttpServer&, const fs::path& serverFiles)> spoil;
    const char* error;   // the first line of the logged error
    const char* detail;  // what the error says went wrong
    // "FromServer" when only the list was refused, as the server's bundles are still used then,
    // and "Packaged" when the manifest or the bundle itself was refused.
    const char* base;    // the key name the base bundle ends up with
};
void PrintTo(const Hostile& h, std::ostream* os) { *os << h.label; }

// Size and digest are right for the given file and the manifest is a well-formed bundle, so the
// name is the only thing left to object to.
std::string ManifestWith(const std::string& bundleName, const std::string& file) {
    json manifest = {{"bundles",
                      {{{"name", bundleName},
                        {"dependencies", json::array()},
                        {"size", file.size()},
                        {"sha256", Sha256::HexOf(file)}}}}};
    return AssetBundle::Encode("Android", {{"AssetBundleManifest", "AssetBundleManifest", manifest.dump()}});
}

class HostileServerTest : public AssetManagerTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileServerTest, RefusedWithItsErrorAndNothingWrittenOutsideTheCache) {
    TestHttpServer server;
    ServeGoodSet(server, 7);
    // Runs after the good set is in place and replaces one answer, so the rest of the start goes
    // as usual and the error belongs to that answer.
    GetParam().spoil(server, root / "server");
    Key::Run();
    AssetManager::Initialize();
    AssetManager* m = Start(server.url());
    // Set after Start but before the first frame, so the first request already obeys both limits.
    // The tighter timeout also keeps the slow case short.
    m->maxListBytes = 4096;
    m->requestTimeout = 0.5f;
    int frames = RunUntilLoaded(m);

    // Each refusal has something to fall back on, so the game still becomes ready.
    EXPECT_TRUE(AssetManager::AssetsReady());
    // Exactly one line for the error and one for its detail: a refused answer is neither passed
    // over in silence nor tried and reported again.
    EXPECT_EQ(Log::Count(GetParam().error), 1u);
    EXPECT_EQ(Log::Count(GetParam().detail), 1u);
    // A refused list leaves the server's bundles at version 0; a refused bundle or manifest leaves
    // the packaged copy. Nothing refused is kept.
    EXPECT_EQ(KeyName(10), GetParam().base);
    for (const auto& f : Written()) {
        // rfind with position 0 looks only at the beginning, so this asks whether the path starts
        // with the cache folder.
        EXPECT_TRUE(f == "AssetList.json" || f.rfind("AssetBundleCache/Android/", 0) == 0) << f;
        // The list offers base as version 7. A refused list gives version 0, a refused bundle is
        // not stored, and a refused manifest means base is not downloaded, so this file must not
        // exist in any of the cases.
        EXPECT_EQ(f.find("base.v7"), std::string::npos) << f;
        EXPECT_EQ(f.find("evil"), std::string::npos) << f;
    }
    EXPECT_FALSE(fs::exists(root / "evil"));
    EXPECT_FALSE(fs::exists("/tmp/mintline-evil"));
    EXPECT_GT(frames, 1);  // the frames went on while the server was asked
}

// The cases follow the order of the requests: first the list, then the manifest, then the bundle.
// Within the bundle cases the faults get harder to notice, from too many bytes to a single changed
// bit.
INSTANTIATE_TEST_SUITE_P(
    Servers, HostileServerTest,
    ::testing::Values(
        Hostile{"a list that is not JSON",
                [](TestHttpServer& s, const fs::path&) {
                    s.Set("/Android/AssetList.json", {200, "{\"list\": [oops"});
                },
                "Could not access SERVER patch list. Reverting to local.", "the list is not JSON",
                "FromServer"},
        Hostile{
            "a list path with a parent step",
            [](TestHttpServer& s, const fs::path&) {
                s.Set("/Android/AssetList.json", {200, R"({"list": [{"path": "../evil", "version": 7}]})"});
            },
            "Could not access SERVER patch list. Reverting to local.",
            "path refused (\"..\" in path): ../evil", "FromServer"},
        Hostile{"a list above the size limit",
                [](TestHttpServer& s, const fs::path&) {
                    // The text is valid JSON apart from its size: 8000 characters of padding
                    // against a limit of 4096 bytes.
                    s.Set("/Android/AssetList.json",
                          {200, "{\"list\": [], \"pad\": \"" + std::string(8000, 'x') + "\"}"});
                },
                "Could not access SERVER patch list. Reverting to local.", "larger than 4096 bytes",
                "FromServer"},
        Hostile{"a list answered with an error status",
                [](TestHttpServer& s, const fs::path&) {
                    // The body is valid JSON, so the status alone has to be enough to refuse it.
                    s.Set("/Android/AssetList.json", {500, "{}"});
                },
                "Could not access SERVER patch list. Reverting to local.", "HTTP 500", "FromServer"},
        Hostile{"a manifest naming a bundle with a parent step",
                [](TestHttpServer& s, const fs::path& files) {
                    s.Set("/Android/Android", {200, ManifestWith("../evil", ReadText(files / "base"))});
                },
                "Could not access SERVER manifest. Reverting to local.",
                "bundle name refused (\"..\" in path)", "Packaged"},
        Hostile{"a manifest naming an absolute path",
                [](TestHttpServer& s, const fs::path& files) {
                    s.Set("/Android/Android",
                          {200, ManifestWith("/tmp/mintline-evil", ReadText(files / "base"))});
                },
                "Could not access SERVER manifest. Reverting to local.",
                "bundle name refused (absolute path)", "Packaged"},
        Hostile{"a bundle body above its manifest length",
                [](TestHttpServer& s, const fs::path& files) {
                    // Valid bundle bytes with 4096 spaces behind them. The manifest's size works
                    // as a limit for the download, so the surplus is noticed while it arrives.
                    s.Set("/Android/base", {200, ReadText(files / "base") + std::string(4096, ' ')});
                },
                "Could not access asset bundle. Reverting to LOCAL version.", "response body larger than",
                "Packaged"},
        Hostile{"a bundle body cut short",
                [](TestHttpServer& s, const fs::path& files) {
                    TestHttpServer::Reply r{200, ReadText(files / "base")};
                    // The reply still announces its full length but stops halfway, so the transfer
                    // itself fails before any content is checked.
                    r.sendBytes = r.body.size() / 2;
                    s.Set("/Android/base", r);
                },
                "Could not access asset bundle. Reverting to LOCAL version.", "transfer closed", "Packaged"},
        Hostile{"a bundle body cut short without a length",
                [](TestHttpServer& s, const fs::path& files) {
                    TestHttpServer::Reply r{200, ReadText(files / "base")};
                    r.sendBytes = r.body.size() / 2;
                    // With no length announced, half a file looks like a finished transfer. Only
                    // the comparison with the manifest's size can tell.
                    r.sendLength = false;
                    s.Set("/Android/base", r);
                },
                "Could not access asset bundle. Reverting to LOCAL version.", "the manifest says",
                "Packaged"},
        Hostile{"a corrupt bundle of the right length",
                [](TestHttpServer& s, const fs::path& files) {
                    std::string body = ReadText(files / "base");
                    // Changes one bit and keeps the length, so the size check passes and the
                    // digest in the manifest has to catch it.
                    body[body.size() / 2] ^= 1;
                    s.Set("/Android/base", {200, body});
                },
                "Could not access asset bundle. Reverting to LOCAL version.",
                "checksum does not match the manifest", "Packaged"},
        Hostile{"a slow server",
                [](TestHttpServer& s, const fs::path& files) {
                    TestHttpServer::Reply r{200, ReadText(files / "base")};
                    // Well beyond the 0.5 s timeout the test sets, so the request is given up
                    // before the correct answer arrives.
                    r.delaySeconds = 3;
                    s.Set("/Android/base", r);
                },
                "Could not access asset bundle. Reverting to LOCAL version.", "Operation timed out",
                "Packaged"}),
    [](const ::testing::TestParamInfo<Hostile>& info) {
        std::string n = info.param.label;
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

}  // namespace
