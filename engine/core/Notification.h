#pragma once

#include "engine/core/Callback.h"

#include <cstddef>
#include <vector>

namespace engine {

// A listener list of bound callbacks: add, remove by equality, invoke. Invoking allocates
// nothing. Listeners added while the list is being invoked are first called by the next
// invocation; listeners removed while it is invoked are not called any more.
template <typename... Args>
class Notification {
public:
    using Listener = Callback<void(Args...)>;
    static constexpr std::size_t InitialCapacity = 4;

    void AddListener(const Listener& listener)
    {
        if (listener.IsBound()) {
            // Room for a few from the first on: a listener that swaps itself for another while
            // the list is invoked (the removed one stays in place until the end) needs no more.
            if (m_Listeners.capacity() == 0) {
                m_Listeners.reserve(InitialCapacity);
            }
            m_Listeners.push_back(listener);
        }
    }

    // Removes the first listener equal to this one; false when there was none.
    bool RemoveListener(const Listener& listener)
    {
        for (Listener& entry : m_Listeners) {
            if (entry.IsBound() && entry == listener) {
                RemoveEntry(entry);
                return true;
            }
        }
        return false;
    }

    void RemoveAllListeners()
    {
        if (m_InvokeDepth == 0) {
            m_Listeners.clear();
            return;
        }
        for (Listener& entry : m_Listeners) {
            entry = Listener();
        }
        m_HasHoles = true;
    }

    bool HasListener(const Listener& listener) const
    {
        for (const Listener& entry : m_Listeners) {
            if (entry.IsBound() && entry == listener) {
                return true;
            }
        }
        return false;
    }

    std::size_t ListenerCount() const
    {
        std::size_t count = 0;
        for (const Listener& entry : m_Listeners) {
            count += entry.IsBound() ? 1 : 0;
        }
        return count;
    }

    void Invoke(Args... args)
    {
        ++m_InvokeDepth;
        const std::size_t count = m_Listeners.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Copied: a listener may add others, and the vector may move while it runs.
            const Listener listener = m_Listeners[i];
            if (listener.IsBound()) {
                listener(args...);
            }
        }
        if (--m_InvokeDepth == 0 && m_HasHoles) {
            Compact();
        }
    }

private:
    void RemoveEntry(Listener& entry)
    {
        if (m_InvokeDepth > 0) {
            // Erasing would shift the entries a running invocation is walking.
            entry = Listener();
            m_HasHoles = true;
        } else {
            m_Listeners.erase(m_Listeners.begin() + (&entry - m_Listeners.data()));
        }
    }

    void Compact()
    {
        std::erase_if(m_Listeners, [](const Listener& entry) { return !entry.IsBound(); });
        m_HasHoles = false;
    }

    std::vector<Listener> m_Listeners;
    int m_InvokeDepth = 0;
    bool m_HasHoles = false;
};

} // namespace engine
