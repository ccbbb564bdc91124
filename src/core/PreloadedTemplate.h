#pragma once

#include <memory>

namespace engine {
class Template;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

// A template and how many idle copies of it the object pool should keep ready.
class PreloadedTemplate {
public:
    PreloadedTemplate() = default;
    PreloadedTemplate(std::shared_ptr<engine::Template> sceneObjectTemplate, int count)
        : m_Template(std::move(sceneObjectTemplate)), m_Count(count)
    {
    }

    // Data gives the two fields as "template" and "count".
    static void Describe(engine::FieldList<PreloadedTemplate>& fields);

    const engine::Template* Template() const { return m_Template.get(); }
    int Count() const { return m_Count; }

private:
    std::shared_ptr<engine::Template> m_Template;
    int m_Count = 0;
};

} // namespace chase
