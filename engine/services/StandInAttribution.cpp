/*
 * Answers attribution calls by counting them: GetInstance returns this same object as the client
 * for every key, so all callers share one record.
 */
#include "engine/services/StandInAttribution.h"

#include "engine/core/Log.h"

namespace engine {

AttributionClient& StandInAttribution::GetInstance(std::string_view /*apiKey*/)
{
    ++m_InstanceRequests;
    return *this;
}

void StandInAttribution::Connect()
{
    ++m_ConnectCount;
    Log::Info("Attribution: connected (desktop stand-in, store {})", m_Store ? "Google Play" : "not set");
}

} // namespace engine
