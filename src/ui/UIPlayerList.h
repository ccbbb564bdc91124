#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"

#include <memory>
#include <string>

namespace engine {
template <typename T>
class FieldList;
class Template;
class Transform;
class UIImage;
class UIText;
} // namespace engine

namespace chase {

class BaseCharacter;

// One row of the player list: a survivor's nickname and, while it is dead, the killed marker.
class UIPlayerListItem : public engine::Component {
public:
    static void Describe(engine::FieldList<UIPlayerListItem>& fields);

    void Initialize(BaseCharacter& character);

    engine::UIText* Nickname() const { return m_Nickname.Get(); }
    engine::UIImage* Killed() const { return m_Killed.Get(); }

private:
    engine::WeakHandle<engine::UIText> m_Nickname;
    engine::WeakHandle<engine::UIImage> m_Killed;
};

// The other survivors of the running match, in the match's order, each marked while dead. The
// list is rebuilt whenever any character of the match dies or is revived, and emptied when the
// match ends. Enemies and the local player are never listed.
class UIPlayerList : public engine::Component {
public:
    static void Describe(engine::FieldList<UIPlayerList>& fields);

    // Old rows are destroyed at the end of the frame; the new ones exist at once.
    void Refresh();
    // The index-th row under content that is not being destroyed, made from the template when
    // there are not that many.
    UIPlayerListItem* Row(engine::Transform& content, int index);
    void OnCharacterDeath(engine::Vector3 position, engine::Vector3 force);
    void OnCharacterRevive();
    void OnMatchStarted();
    void OnMatchEnded();
    // Stops hearing the running match's characters (those that still exist).
    void Unsubscribe();

    engine::Transform* Content() const;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    std::shared_ptr<engine::Template> m_ItemTemplate;
    engine::WeakHandle<engine::SceneObject> m_Content;
};

} // namespace chase
