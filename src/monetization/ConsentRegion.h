#pragma once

#include "engine/services/WebGet.h"

#include <optional>
#include <string>
#include <string_view>

namespace chase {

// Whether an advertising configuration document says the request came from the European
// Economic Area (or could not be placed): true unless the key "is_request_in_eea_or_unknown"
// is followed by false. A document without the key, or ending right after it, counts as inside.
bool IsInsideEeaReply(std::string_view text);

// The consent-region query without stalling a frame: the GET runs on the engine's web client,
// Poll (once per frame) answers once it is over. Every failure (no host, no network, a time-out,
// an error status, a reply over the size limit) is logged as a warning and counts as inside the
// EEA, the answer that asks the user rather than assume consent.
class ConsentRegionQuery {
public:
    // 3 s in all and 64 KiB at most: the document is small and the user is waiting for it.
    static constexpr engine::WebGet::Limits QueryLimits{3000, 64 * 1024};

    void Start(std::string_view url);
    // Empty while the query runs.
    std::optional<bool> Poll();
    bool Running() const { return m_Running; }

private:
    engine::WebGet m_Get;
    std::optional<bool> m_Answer;
    bool m_Running = false;
};

} // namespace chase
