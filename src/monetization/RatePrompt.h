#pragma once

#include "engine/core/Component.h"

#include <string_view>

namespace engine {
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

// Offers the rating popup when a game has ended, every m_GamesPerPrompt games (the popup shows
// only while the app has not been rated).
class RatePrompt : public engine::Component {
public:
    static void Describe(engine::FieldList<RatePrompt>& fields);
    std::string_view TypeName() const override { return "RatePrompt"; }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnMatchEnded();

    int m_GamesPerPrompt = 3;
    int m_GamesEnded = 0;
};

} // namespace chase
