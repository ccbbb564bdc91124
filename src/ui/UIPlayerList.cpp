/*
 * Keeps one row under the content object for each listed character of the running match.
 * OnMatchStarted adds death and revive listeners to the characters and fills the list. After that
 * each event leads back to Refresh, which walks the whole match again and so does not need to know
 * who died. Refresh asks Row for consecutive places, fills what it gets and destroys the rows left
 * over. Unsubscribe walks the running match to take the listeners off.
 */
#include "src/ui/UIPlayerList.h"

#include "src/characters/BaseCharacter.h"
#include "src/characters/Health.h"
#include "src/core/EventHandler.h"
#include "src/core/TransformExtensions.h"
#include "src/game/Events.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"
#include "src/network/INetworkCharacter.h"

#include "engine/assets/FieldList.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"

namespace chase {

namespace {

using engine::Callback;

// Adding and removing both go through this function, so the callback given to RemoveListener has
// the same object and method as the one added.
Callback<void(engine::Vector3, engine::Vector3)> DeathListener(UIPlayerList* list)
{
    return Callback<void(engine::Vector3, engine::Vector3)>::Bind<&UIPlayerList::OnCharacterDeath>(list);
}

Callback<void()> ReviveListener(UIPlayerList* list)
{
    return Callback<void()>::Bind<&UIPlayerList::OnCharacterRevive>(list);
}

GameMatch* RunningMatch()
{
    const GameManager* manager = GameManager::Instance();
    return manager != nullptr ? manager->CurrentMatch() : nullptr;
}

// A survivor other than the local player.
bool IsListed(const BaseCharacter& character)
{
    // A character with no network side is left out, since neither its side nor its owner can be
    // asked.
    const INetworkCharacter* network = character.NetworkCharacter;
    return network != nullptr && !network->IsEnemy() && !network->IsOwner();
}

} // namespace

void UIPlayerListItem::Describe(engine::FieldList<UIPlayerListItem>& fields)
{
    fields.Add("m_Nickname", &UIPlayerListItem::m_Nickname);
    fields.Add("m_Killed", &UIPlayerListItem::m_Killed);
}

void UIPlayerListItem::Initialize(BaseCharacter& character)
{
    if (engine::UIText* nickname = m_Nickname.Get()) {
        nickname->SetText(character.Nickname);
    }
    if (engine::UIImage* killed = m_Killed.Get()) {
        // A character without Health has its marker hidden. The marker is set both ways, because a
        // reused row may still show the state of an earlier fill.
        killed->GetSceneObject().SetActive(character.Health != nullptr && !character.Health->IsAlive());
    }
}

void UIPlayerList::Describe(engine::FieldList<UIPlayerList>& fields)
{
    fields.Add("m_ItemTemplate", &UIPlayerList::m_ItemTemplate);
    fields.Add("m_Content", &UIPlayerList::m_Content);
}

engine::Transform* UIPlayerList::Content() const
{
    engine::SceneObject* content = m_Content.Get();
    return content != nullptr ? &content->GetTransform() : nullptr;
}

void UIPlayerList::OnCreate()
{
    // Rows laid out while editing the HUD go at once.
    if (engine::Transform* content = Content()) {
        TransformExtensions::DestroyChildrenImmediate(*content);
    }
    EventHandler::Subscribe(Events::OnMatchStarted, Callback<void()>::Bind<&UIPlayerList::OnMatchStarted>(this));
    EventHandler::Subscribe(Events::OnMatchEnded, Callback<void()>::Bind<&UIPlayerList::OnMatchEnded>(this));
}

void UIPlayerList::OnDestroy()
{
    EventHandler::Unsubscribe(Events::OnMatchStarted, Callback<void()>::Bind<&UIPlayerList::OnMatchStarted>(this));
    EventHandler::Unsubscribe(Events::OnMatchEnded, Callback<void()>::Bind<&UIPlayerList::OnMatchEnded>(this));
    Unsubscribe();
}

void UIPlayerList::OnMatchStarted()
{
    for (const engine::WeakHandle<BaseCharacter>& handle : GameManager::Instance()->CurrentMatch()->Characters()) {
        BaseCharacter* character = handle.Get();
        // Characters with Health are listened to whether they are listed or not. The death of an
        // unlisted one just fills the same rows again.
        if (character != nullptr && character->Health != nullptr) {
            character->Health->OnDeathEvent().AddListener(DeathListener(this));
            character->Health->OnReviveEvent().AddListener(ReviveListener(this));
        }
    }
    Refresh();
}

void UIPlayerList::Refresh()
{
    engine::Transform* content = Content();
    if (content == nullptr) {
        return;
    }
    // A death or a revive changes a row's mark, not the rows: the rows made for the match are
    // filled again in place, so that the list costs nothing while the match runs.
    int filled = 0;
    const GameMatch* match = RunningMatch();
    if (match != nullptr && m_ItemTemplate != nullptr) {
        for (const engine::WeakHandle<BaseCharacter>& handle : match->Characters()) {
            BaseCharacter* character = handle.Get();
            // Skipped characters do not advance filled, so the rows have no gaps: with an enemy
            // first and two survivors after it, the survivors get rows 0 and 1.
            if (character == nullptr || !IsListed(*character)) {
                continue;
            }
            UIPlayerListItem* item = Row(*content, filled);
            if (item == nullptr) {
                engine::Log::Error("UIPlayerList on '{}': the row template has no UIPlayerListItem",
                                   GetSceneObject().Name());
                // The row that could not be filled is not counted, so the loop below destroys it
                // along with any live rows after it.
                break;
            }
            item->Initialize(*character);
            ++filled;
        }
    }
    int row = 0;
    for (int i = 0; i < content->ChildCount(); ++i) {
        engine::SceneObject& child = content->GetChild(i)->GetSceneObject();
        // row advances only for live children, because the left side is tested first. With three
        // live rows and filled at 2, rows 0 and 1 stay and the third goes. With no match filled is
        // 0 and they all go. Destroy takes effect later, so the indices do not shift during the
        // loop.
        if (!child.IsDestroying() && row++ >= filled) {
            engine::SceneObject::Destroy(&child);
        }
    }
}

UIPlayerListItem* UIPlayerList::Row(engine::Transform& content, int index)
{
    int row = 0;
    for (int i = 0; i < content.ChildCount(); ++i) {
        engine::SceneObject& child = content.GetChild(i)->GetSceneObject();
        if (!child.IsDestroying() && row++ == index) {
            return child.GetComponent<UIPlayerListItem>();
        }
    }
    // Reached when fewer than index + 1 rows are live. Refresh asks for 0, 1, 2 in turn, so the
    // one row made here is the one asked for.
    engine::SceneObject* made = m_ItemTemplate->Instantiate(&content);
    return made != nullptr ? made->GetComponent<UIPlayerListItem>() : nullptr;
}

void UIPlayerList::OnCharacterDeath(engine::Vector3 /*position*/, engine::Vector3 /*force*/) { Refresh(); }

void UIPlayerList::OnCharacterRevive() { Refresh(); }

void UIPlayerList::OnMatchEnded()
{
    Refresh();
    Unsubscribe();
}

void UIPlayerList::Unsubscribe()
{
    const GameMatch* match = RunningMatch();
    if (match == nullptr) {
        return;
    }
    for (const engine::WeakHandle<BaseCharacter>& handle : match->Characters()) {
        BaseCharacter* character = handle.Get();
        if (character != nullptr && character->Health != nullptr) {
            character->Health->OnDeathEvent().RemoveListener(DeathListener(this));
            character->Health->OnReviveEvent().RemoveListener(ReviveListener(this));
        }
    }
}

} // namespace chase
