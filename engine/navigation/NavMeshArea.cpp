/*
 * Keeps one cost per navigation area in a table that lives for the whole program and translates
 * between area names and indices. The table starts from the defaults, and a start-up hook writes
 * them again through ResetCosts. SetCost changes single entries, and an index without an entry
 * reads as cost 1.
 */
#include "engine/navigation/NavMeshArea.h"

#include "engine/core/Log.h"
#include "engine/core/StartupHooks.h"

#include <array>
#include <cmath>

namespace engine {

namespace {

constexpr std::array<std::string_view, 3> Names = {"Walkable", "Not Walkable", "Jump"};

constexpr std::array<float, NavMeshArea::Count> DefaultCosts()
{
    std::array<float, NavMeshArea::Count> costs{};
    costs.fill(1.0f);
    costs[NavMeshArea::Jump] = 2.0f;
    return costs;
}

std::array<float, NavMeshArea::Count> g_Costs = DefaultCosts();

void ResetAreaCosts() { NavMeshArea::ResetCosts(); }
CHASE_STARTUP_HOOK(ResetAreaCosts);

} // namespace

int NavMeshArea::FromName(std::string_view name)
{
    for (std::size_t i = 0; i < Names.size(); ++i) {
        if (Names[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string_view NavMeshArea::Name(int area)
{
    return area >= 0 && area < static_cast<int>(Names.size()) ? Names[static_cast<std::size_t>(area)]
                                                              : std::string_view{};
}

float NavMeshArea::Cost(int area)
{
    return IsValid(area) ? g_Costs[static_cast<std::size_t>(area)] : 1.0f;
}

void NavMeshArea::SetCost(int area, float cost)
{
    // The finite test is needed because NaN compares false with everything and would pass the
    // "below 1" test. A refused call leaves the old cost in place.
    if (!IsValid(area) || !std::isfinite(cost) || cost < 1.0f) {
        Log::Error("NavMeshArea.SetCost: area {} cost {} refused; the area must be 0 to {} and the cost at least 1",
                   area, cost, Count - 1);
        return;
    }
    g_Costs[static_cast<std::size_t>(area)] = cost;
}

void NavMeshArea::ResetCosts()
{
    g_Costs = DefaultCosts();
}

} // namespace engine
