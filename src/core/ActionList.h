#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace chase {

// The ordered entries of one event name, in subscription order, walkable while the handlers it
// calls change it.
//
// A walk goes from the last entry to the first. While any walk of the list is under way nothing
// is erased: a removed entry stays in place, marked, until the outermost walk ends. So during a
// raise positions never shift, an entry appended by a handler lies above the walk and waits for
// the next raise, a removed entry is not called any more, and every other entry is called exactly
// once. Storage grows only when an entry is appended.
template <typename Entry>
class ActionList {
public:
    // Entries a new list has room for before it grows (character events have a handful each).
    static constexpr std::size_t InitialCapacity = 8;

    ActionList() { m_Slots.reserve(InitialCapacity); }
    ActionList(const ActionList&) = delete;
    ActionList& operator=(const ActionList&) = delete;

    void Append(Entry entry)
    {
        m_Slots.push_back(Slot{std::move(entry), false});
        ++m_LiveCount;
    }

    // Removes the first live entry, from the oldest on, for which `match(entry)` is true; false
    // when there was none.
    template <typename Match>
    bool RemoveFirst(Match&& match)
    {
        for (std::size_t i = 0; i < m_Slots.size(); ++i) {
            Slot& slot = m_Slots[i];
            if (slot.Removed || !match(std::as_const(slot.Value))) {
                continue;
            }
            if (m_WalkDepth > 0) {
                slot.Removed = true;
                m_HasHoles = true;
            } else {
                m_Slots.erase(m_Slots.begin() + static_cast<std::ptrdiff_t>(i));
            }
            --m_LiveCount;
            return true;
        }
        return false;
    }

    // Calls `visit(entry)` for every live entry, the newest first. The reference passed is valid
    // only until `visit` calls a handler (a handler that subscribes may move the storage), so
    // `visit` takes what it needs from the entry first. Entries themselves stay alive to the end
    // of the walk even when removed.
    template <typename Visit>
    void WalkDown(Visit&& visit)
    {
        WalkScope scope(*this);
        for (std::size_t i = m_Slots.size(); i-- > 0;) {
            if (!m_Slots[i].Removed) {
                visit(std::as_const(m_Slots[i].Value));
            }
        }
    }

    // Every live entry, oldest first (for inspection).
    template <typename Visit>
    void ForEach(Visit&& visit) const
    {
        for (const Slot& slot : m_Slots) {
            if (!slot.Removed) {
                visit(slot.Value);
            }
        }
    }

    std::size_t Count() const { return m_LiveCount; }
    bool IsEmpty() const { return m_LiveCount == 0; }

private:
    struct Slot {
        Entry Value;
        bool Removed;
    };

    // Ends the walk even when a handler leaves by an exception ("the bus catches nothing").
    class WalkScope {
    public:
        explicit WalkScope(ActionList& list) : m_List(list) { ++m_List.m_WalkDepth; }
        WalkScope(const WalkScope&) = delete;
        WalkScope& operator=(const WalkScope&) = delete;
        ~WalkScope()
        {
            if (--m_List.m_WalkDepth == 0 && m_List.m_HasHoles) {
                std::erase_if(m_List.m_Slots, [](const Slot& slot) { return slot.Removed; });
                m_List.m_HasHoles = false;
            }
        }

    private:
        ActionList& m_List;
    };

    std::vector<Slot> m_Slots;
    std::size_t m_LiveCount = 0;
    int m_WalkDepth = 0;
    bool m_HasHoles = false;
};

} // namespace chase
