// Writes the seeds of the targets whose real files the game makes rather than ships: a settings
// database holding every key the game stores, and the navigation cache file of the cache target's
// geometry, each made by the game's own code. Run once by hand when either format changes:
//     build-fuzz/bin/fuzz_seeds fuzz/corpus
#include "tests/fuzz/NavCacheInput.h"

#include "engine/core/Log.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshCache.h"
#include "engine/settings/SettingsStore.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds CORPUS_FOLDER\n");
        return 2;
    }
    const fs::path corpus = argv[1];

    const fs::path settings = corpus / "settings";
    fs::create_directories(settings);
    fs::remove(settings / "settings.db");
    if (!engine::SettingsStore::Open(settings)) {
        return 1;
    }
    engine::SettingsStore::SetInt("IsFirstPerson", 1);
    engine::SettingsStore::SetInt("CONSENT", 1);
    engine::SettingsStore::SetInt("ab", 0);
    engine::SettingsStore::SetInt("isAppRated", 1);
    engine::SettingsStore::Close();
    for (const char* side : {"settings.db-wal", "settings.db-shm", "settings.db-journal"}) {
        fs::remove(settings / side);
    }

    const fs::path navcache = corpus / "navcache";
    fs::remove_all(navcache);
    const engine::NavMeshSource source = chase::fuzz::NavCacheSource();
    if (engine::NavMesh::Build(source, {}, navcache) == nullptr) {
        return 1;
    }
    engine::Log::Info("Seeds written to {}", corpus.string());
    return 0;
}
