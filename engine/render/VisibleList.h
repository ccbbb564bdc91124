#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

// The enabled instances of one kind of drawable, in the order they were enabled, for the
// renderer to walk. The list keeps room for every instance that exists, so that enabling one (a
// character woken) never allocates: an instance counts itself in when made and out when
// destroyed, and shows and hides itself as it is enabled and disabled.
template <typename T>
class VisibleList {
public:
    void CountIn()
    {
        ++m_Existing;
        if (m_Visible.capacity() < m_Existing) {
            m_Visible.reserve(std::max(m_Existing, 2 * m_Visible.capacity()));
        }
    }
    void CountOut() { --m_Existing; }

    void Show(T* item) { m_Visible.push_back(item); }
    void Hide(T* item) { std::erase(m_Visible, item); }

    const std::vector<T*>& Visible() const { return m_Visible; }

private:
    std::vector<T*> m_Visible;
    std::size_t m_Existing = 0;
};

} // namespace engine
