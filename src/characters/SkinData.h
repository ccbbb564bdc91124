#pragma once

#include <memory>

namespace engine {
class Template;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

// One entry of the skin catalogue (a data asset): the template of a skin, whose root carries a
// CharacterSkin.
class SkinData {
public:
    static void Describe(engine::FieldList<SkinData>& fields);

    const std::shared_ptr<engine::Template>& SkinTemplate() const { return m_SkinTemplate; }

private:
    std::shared_ptr<engine::Template> m_SkinTemplate;
};

} // namespace chase
