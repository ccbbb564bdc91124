/*
 * Decides whether the user counts as inside the European Economic Area, from a web reply searched
 * as plain text. Start launches the request, or settles the answer at once for an empty address;
 * Poll is then called until it returns a value.
 */
#include "src/monetization/ConsentRegion.h"

#include "engine/core/Log.h"

#include <cctype>

namespace chase {

namespace {
constexpr std::string_view EeaKey = "is_request_in_eea_or_unknown\":";
} // namespace

bool IsInsideEeaReply(std::string_view text)
{
    const std::size_t found = text.find(EeaKey);
    if (found == std::string_view::npos) {
        return true;
    }
    std::size_t value = found + EeaKey.size();
    if (value >= text.size()) {
        return true;
    }
    while (value < text.size() && std::isspace(static_cast<unsigned char>(text[value]))) {
        ++value;
    }
    // rfind limited to position 0 is a starts-with test: " false}" gives false, while "true",
    // "null" or nothing after the spaces gives true.
    return text.substr(value).rfind("false", 0) != 0;
}

void ConsentRegionQuery::Start(std::string_view url)
{
    m_Answer.reset();
    m_Running = true;
    if (url.empty()) {
        engine::Log::Warning("MonetizationManager: no consent-region address is set; counted as inside the EEA");
        m_Answer = true;
        m_Running = false;
        return;
    }
    m_Get.Start(url, QueryLimits);
}

std::optional<bool> ConsentRegionQuery::Poll()
{
    // Once settled, the stored answer is repeated without polling the client or logging again.
    if (!m_Running) {
        return m_Answer;
    }
    switch (m_Get.Poll()) {
    case engine::WebGet::State::Succeeded:
        m_Answer = IsInsideEeaReply(m_Get.Body());
        break;
    case engine::WebGet::State::Failed:
        engine::Log::Warning("MonetizationManager: the consent-region query failed ({}); counted as inside the EEA",
                             m_Get.Error());
        m_Answer = true;
        break;
    default:
        return std::nullopt;
    }
    m_Running = false;
    return m_Answer;
}

} // namespace chase
