// The camera over many whole matches: the game itself plays seeded autopilot matches on each side
// in parallel processes, and every sample line of their traces is walked against the arena's
// static colliders. No sample may put the camera inside a wall, a box or the floor, or below the
// floor; no character may sink below it either.
#include "app/chase/ChaseTypes.h"
#include "src/camera/SaveManager.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/settings/SettingsStore.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using engine::Vector3;

// The sanitizer build's game is many times slower: it plays a tenth of them.
#ifdef CHASE_SANITIZED_BUILD
constexpr int MatchesPerSide = 10;
constexpr int MatchesPerProcess = 5;
#else
constexpr int MatchesPerSide = 100;
constexpr int MatchesPerProcess = 10;
#endif
// How close to a static surface the camera's centre may come (m): inside that, its near plane
// would cut into the surface.
constexpr float CameraClearance = 0.03f;
// The arena's floor top is at y = 0; characters stand on it, the camera never goes under it.
constexpr float FloorTop = 0.0f;

struct MatchRun {
    std::string Side;
    int Seed = 0;
    fs::path Trace;
    pid_t Process = -1;
    int Matches = MatchesPerProcess;
    // Settings store folder; empty: one of its own in the test's folder.
    fs::path Data;
};

class CameraGeometryTest : public chase::testing::RuntimeTest {
protected:
    CameraGeometryTest()
    {
        chase::RegisterChaseTypes();
        m_Directory = fs::temp_directory_path() / ("chase-camera-geometry-" + std::to_string(getpid()));
        fs::remove_all(m_Directory);
        fs::create_directories(m_Directory);
    }
    ~CameraGeometryTest() override
    {
        std::error_code ignored;
        fs::remove_all(m_Directory, ignored);
    }

    // Starts the game on one chunk of matches; the trace and a settings store of its own go into
    // the test's folder.
    void Start(MatchRun& run)
    {
        const std::string seed = std::to_string(run.Seed);
        const std::string matches = std::to_string(run.Matches);
        const std::string trace = run.Trace.string();
        const std::string data = run.Data.empty() ? (m_Directory / ("data-" + run.Side + seed)).string() : run.Data.string();
        std::vector<std::string> arguments{CHASE_BINARY, "--side",  run.Side, "--autopilot", "--matches", matches,
                                           "--seed",     seed,      "--trace", trace,        "--data-dir", data};
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        ASSERT_EQ(posix_spawn(&run.Process, CHASE_BINARY, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    static void Finish(const MatchRun& run)
    {
        int status = 0;
        ASSERT_EQ(waitpid(run.Process, &status, 0), run.Process);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run.Side << " seed " << run.Seed;
    }

    // Whether a point is inside (or within the clearance of) a static collider of the arena.
    static bool InsideGeometry(const Vector3& point)
    {
        std::array<engine::Collider*, 4> found{};
        return engine::Physics::OverlapSphere(point, CameraClearance, found, 1u << 0,
                                              engine::QueryTriggerInteraction::Ignore) > 0;
    }

    fs::path m_Directory;
    engine::PhysicsWorld m_Physics{m_Runtime};
};

TEST_F(CameraGeometryTest, NoSampleOfManyMatchesPutsTheCameraInsideTheArenaOrBelowItsFloor)
{
    const auto started = std::chrono::steady_clock::now();
    std::vector<MatchRun> runs;
    for (const char* side : {"survivor", "enemy"}) {
        for (int chunk = 0; chunk < MatchesPerSide / MatchesPerProcess; ++chunk) {
            MatchRun run{side, chunk + 1,
                         m_Directory / (std::string(side) + "-" + std::to_string(chunk + 1) + ".jsonl"), -1,
                         MatchesPerProcess, {}};
            runs.push_back(run);
        }
    }
    // As many at once as there are cores.
    const std::size_t parallel = std::max(1u, std::thread::hardware_concurrency());
    for (std::size_t next = 0, done = 0; done < runs.size();) {
        while (next < runs.size() && next - done < parallel) {
            Start(runs[next++]);
        }
        Finish(runs[done++]);
    }
    const double playSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // The arena alone, in this process's physics world: the map the matches were played on.
    const auto arena = engine::Assets::LoadTemplate("Maps/Arena");
    ASSERT_NE(arena, nullptr);
    arena->Instantiate(engine::Pose{});
    ASSERT_TRUE(InsideGeometry({0, -0.5f, 0})) << "the floor is a collider";
    ASSERT_TRUE(InsideGeometry({20.5f, 1.5f, 0})) << "so is a wall";

    int samples = 0;
    int matches = 0;
    int firstPerson = 0;
    for (const MatchRun& run : runs) {
        std::ifstream trace(run.Trace);
        ASSERT_TRUE(trace) << run.Trace;
        std::string text;
        while (std::getline(trace, text)) {
            const nlohmann::json line = nlohmann::json::parse(text);
            if (line["event"] == "OnMatchEnded") {
                ++matches;
            }
            if (line["event"] != "sample" || line["camera"].is_null() || line["camera"]["view"].is_null()) {
                continue;
            }
            ++samples;
            const auto& p = line["camera"]["position"];
            const Vector3 camera(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
            firstPerson += line["camera"]["view"] == "Controller.Camera.FirstPerson" ? 1 : 0;
            EXPECT_FALSE(InsideGeometry(camera)) << run.Side << " seed " << run.Seed << ": " << text;
            EXPECT_GE(camera.y, FloorTop + CameraClearance) << run.Side << " seed " << run.Seed << ": " << text;
            for (const auto& character : line["characters"]) {
                EXPECT_GE(character["position"][1].get<float>(), FloorTop - 0.05f) << text;
            }
        }
    }
    EXPECT_EQ(matches, 2 * MatchesPerSide);
    EXPECT_GT(samples, 2 * MatchesPerSide * 5) << "every match is sampled";
    EXPECT_EQ(firstPerson, 0) << "a fresh settings store starts in third person";
    RecordProperty("play_seconds", std::to_string(playSeconds));
    std::printf("%d matches, %d samples, played in %.1f s by %zu processes at once\n", matches, samples, playSeconds,
                parallel);
}

// The views of a trace's samples, in order, without repeats.
std::vector<std::string> ViewsOf(const fs::path& path)
{
    std::vector<std::string> views;
    std::ifstream trace(path);
    std::string text;
    while (std::getline(trace, text)) {
        const nlohmann::json line = nlohmann::json::parse(text);
        if (line["event"] == "sample" && !line["camera"]["view"].is_null()) {
            const std::string view = line["camera"]["view"];
            if (views.empty() || views.back() != view) {
                views.push_back(view);
            }
        }
    }
    return views;
}

TEST_F(CameraGeometryTest, TheStoredPerspectiveIsTheNextRunsFirstView)
{
    const fs::path data = m_Directory / "player";
    MatchRun first{"enemy", 5, m_Directory / "first.jsonl", -1, 1, data};
    Start(first);
    Finish(first);
    EXPECT_EQ(ViewsOf(first.Trace), std::vector<std::string>{"Controller.Camera.ThirdPersonHunter"})
        << "a first run starts in the hunter's third person";

    // This process stores the choice the perspective button stores; the next run of the game reads it.
    ASSERT_TRUE(engine::SettingsStore::Open(data));
    chase::SaveManager::SetIsFirstPerson(true);
    engine::SettingsStore::Close();
    for (const char* side : {"enemy", "survivor"}) {
        MatchRun next{side, 5, m_Directory / (std::string(side) + "-next.jsonl"), -1, 1, data};
        Start(next);
        Finish(next);
        EXPECT_EQ(ViewsOf(next.Trace), std::vector<std::string>{"Controller.Camera.FirstPerson"}) << side;
    }
}

} // namespace
