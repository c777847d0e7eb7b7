// The layering check on a small tree of its own, against the real layer table: every edge the
// table forbids fails with its file and line, the allowed ones pass.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Builds a small source tree in a temporary directory, adds one file with the include under test,
// runs the layering script on the tree through a shell and compares its exit status and output
// with the verdict in the case. The fixture lays down the tree that passes and removes it
// afterwards, and the parameter table supplies the edges. A separate test covers a folder the
// table does not know.
struct Edge {
    // Names the test and its temporary directory, so it must be unique and made of letters, digits
    // and underscores, as googletest requires.
    const char* name;
    const char* file;     // under src/
    const char* include;  // the whole include line
    bool allowed;
};

void PrintTo(const Edge& e, std::ostream* os) { *os << e.file << " " << e.include; }

struct CheckRun {
    // Stays -1 when the shell cannot be started, and is -1 again when it ends by a signal, so
    // neither passes for a verdict of 0 or 1.
    int status = -1;
    std::string out;
};

// Standard error is merged into the output, so a message counts whichever stream the script writes
// it to.
CheckRun Check(const std::filesystem::path& src) {
    const std::string cmd = std::string("bash ") + MINTLINE_TEST_DIR + "/../scripts/check-layering.sh " +
                            src.string() + " " + MINTLINE_TEST_DIR + "/../docs/architecture.md 2>&1";
    CheckRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), p)) r.out += buf.data();
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

class LayeringTest : public ::testing::TestWithParam<Edge> {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("mintline-layering-" + std::to_string(getpid()) + "-" + GetParam().name);
        std::filesystem::remove_all(root_);
        // A clean tree: one file per layer, each including only itself.
        for (const char* f : {"platform/a.h", "wallet/a.h", "line/a.h", "services/a.cpp", "engine/runtime.h"})
            Write(f, "#pragma once\n#include <vector>\n");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    void Write(const std::string& file, const std::string& text) {
        const auto path = root_ / "src" / file;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    std::filesystem::path root_;
};

}  // namespace

TEST_P(LayeringTest, TheTableDecidesEachInclude) {
    const Edge& e = GetParam();
    // The tree is checked before the file is added, so a later failure can be put down to that
    // file alone.
    ASSERT_EQ(Check(root_ / "src").status, 0) << "the clean tree passes";
    Write(e.file, std::string("// x\n#include <string>\n") + e.include + "\n");
    const CheckRun r = Check(root_ / "src");
    if (e.allowed) {
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, "layering ok\n");
    } else {
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(std::string(e.file) + ":3: "), std::string::npos) << r.out;
    }
}

// Several included files, such as framework/pooling/Pool.h and nowhere/a.h, do not exist in the
// tree, so the verdict has to come from the path in the include line and not from the file behind
// it.
INSTANTIATE_TEST_SUITE_P(
    Edges, LayeringTest,
    ::testing::Values(
        Edge{"upwards", "wallet/b.cpp", "#include \"line/a.h\"", false},
        Edge{"downwards", "line/b.cpp", "#include \"wallet/a.h\"", true},
        Edge{"framework_from_wallet", "wallet/b.cpp", "#include \"framework/pooling/Pool.h\"", true},
        Edge{"pooling_from_core", "framework/core/b.cpp", "#include \"framework/pooling/Pool.h\"", false},
        Edge{"engine_from_game", "shell/b.cpp", "#include \"engine/runtime.h\"", false},
        Edge{"backend_from_game", "line/b.cpp", "#include <SDL.h>", false},
        Edge{"backend_from_engine", "engine/b.cpp", "#include <SDL.h>", true},
        Edge{"engine_hooks_from_services", "services/b.cpp", "#include \"engine/runtime.h\"", true},
        Edge{"engine_inside_from_services", "services/b.cpp", "#include \"engine/objects.h\"", false},
        Edge{"json_from_platform", "platform/b.h", "#include <nlohmann/json.hpp>", false},
        Edge{"json_fwd_from_platform", "platform/b.h", "#include <nlohmann/json_fwd.hpp>", true},
        Edge{"unknown_folder", "wallet/b.cpp", "#include \"nowhere/a.h\"", false},
        Edge{"slice_from_line", "line/b.cpp", "#include \"slice/a.h\"", false},
        Edge{"anything_from_app", "app/b.cpp", "#include <SDL.h>\n#include \"engine/runtime.h\"", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The file includes nothing, so the failure can come only from its folder.
TEST(Layering, AFolderOutsideTheTableFails) {
    const auto root =
        std::filesystem::temp_directory_path() / ("mintline-layering-" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "src" / "extras");
    std::ofstream(root / "src" / "extras" / "a.h") << "#pragma once\n";
    const CheckRun r = Check(root / "src");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("extras/a.h: in no layer of the table"), std::string::npos) << r.out;
    std::filesystem::remove_all(root);
}
