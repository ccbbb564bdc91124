#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <memory>
#include <vector>

namespace engine {
class Template;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

// Starts the advert layer once per process: InitializeSkipFrameCount frames after its routine
// first runs, it creates a copy of every template of m_ObjectsToSpawn, in order (the advert
// layer's objects mark themselves to survive scene loads).
//
// The routine runs from two places: nested in the boot sequence, and from "GameLoadedEvent",
// which the game manager raises when it is created. Whichever starts first does the work; any
// later run ends at once, so the layer starts exactly once whether the game boots through the
// launch scene or opens the game scene directly.
class MonetizationInitializer : public engine::Component {
public:
    static constexpr int InitializeSkipFrameCount = 10;

    static void Describe(engine::FieldList<MonetizationInitializer>& fields);

    std::string_view TypeName() const override { return "MonetizationInitializer"; }

    // True once a start-up routine has begun in this process.
    static bool Initialized() { return s_Initialized; }
    // Start-up reset.
    static void DomainReset() { s_Initialized = false; }

    // The start-up: ends at once when it began before; otherwise waits the frames, then creates
    // the templates.
    engine::Routine InitializeRoutine();
    // Listener of MonetizationEventHandler's "GameLoadedEvent": hears it once, then runs the
    // routine on this component.
    void OnGameLoaded();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    std::vector<std::shared_ptr<engine::Template>> m_ObjectsToSpawn;

    static inline bool s_Initialized = false;
};

} // namespace chase
