#pragma once

#include "engine/core/Log.h"

#include <fmt/core.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;

// The top-level objects of one document (a template or a scene) as built, under the names the
// document gives them. Paths that start with '/' begin here, and ".." never climbs above them.
struct ReferenceScope {
    struct Root {
        std::string Name;
        SceneObject* Object = nullptr;
    };
    std::vector<Root> Roots;
};

// Where a load is in the data, so that every message names the file, the object path, the
// component and the field ("Templates/Player.json: object 'Player/Body', component 'Jumper',
// field 'm_Abilities[1].m_Force': expected a number, got a string"); and, while references are
// resolved, the object and document that relative paths start from.
class LoadContext {
public:
    // file: the asset's file relative to the assets root ("Templates/Player.json").
    explicit LoadContext(std::string file);

    const std::string& File() const { return m_File; }

    // The object path from the document's top level ("Player/Body"); empty for data assets.
    void SetObject(std::string path) { m_Object = std::move(path); }
    // "component 'Jumper'" for components, "type 'ModeData'" for data assets.
    void SetComponent(std::string_view typeName);
    void SetAssetType(std::string_view typeName);

    // Appends a field name or a list index to the field path while it lives.
    class FieldScope {
    public:
        FieldScope(LoadContext& context, std::string_view name);
        FieldScope(LoadContext& context, std::size_t index);
        FieldScope(const FieldScope&) = delete;
        FieldScope& operator=(const FieldScope&) = delete;
        ~FieldScope();

    private:
        LoadContext& m_Context;
        std::size_t m_Length;
    };

    std::string Location() const;

    // Logged with the location in front; a quiet context only counts them (templates re-read
    // values at each copy that were already checked, and reported, when the file was loaded).
    template <typename... Args>
    void Error(fmt::format_string<Args...> format, Args&&... args)
    {
        Report(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    void Warning(fmt::format_string<Args...> format, Args&&... args)
    {
        Report(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
    }
    int ErrorCount() const { return m_ErrorCount; }
    void SetQuiet(bool quiet) { m_Quiet = quiet; }

    // Data assets have no hierarchy, so references to objects are refused in them.
    bool AllowsObjectReferences() const { return m_AllowObjectReferences; }
    void SetAllowObjectReferences(bool allow) { m_AllowObjectReferences = allow; }

    // Where relative paths start (the object holding the field) and the document they stay in.
    void SetAnchor(SceneObject* anchor, const ReferenceScope* scope);
    // Follows a reference path: "" or "." is the anchor, "Body/Head" walks down from it, ".."
    // goes up one level, and "/Player/Body" starts at the document's top-level object "Player".
    // Null, with a logged error, when the path leads nowhere.
    SceneObject* FindObject(std::string_view path);

private:
    void Report(LogLevel level, const std::string& message);

    std::string m_File;
    std::string m_Object;
    std::string m_Owner;
    std::string m_Field;
    SceneObject* m_Anchor = nullptr;
    const ReferenceScope* m_Scope = nullptr;
    int m_ErrorCount = 0;
    bool m_Quiet = false;
    bool m_AllowObjectReferences = true;
};

} // namespace engine
