#pragma once

#include "engine/core/Component.h"

#include <memory>

namespace chase {

class BaseModeData;

// The rules of a match; one mode component lives as long as its match.
class BaseMode : public engine::Component {
public:
    const std::shared_ptr<BaseModeData>& Data() const { return m_Data; }
    void SetData(std::shared_ptr<BaseModeData> data) { m_Data = std::move(data); }

    // Called by the running match right after the mode was created.
    virtual void Initialize(std::shared_ptr<BaseModeData> data) { m_Data = std::move(data); }
    // Whether the mode has what it needs to decide a match (an error was logged when not).
    virtual bool IsPlayable() const { return m_Data != nullptr; }

private:
    std::shared_ptr<BaseModeData> m_Data;
};

} // namespace chase
