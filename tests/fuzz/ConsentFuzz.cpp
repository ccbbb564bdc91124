// Any bytes as the advertising service's reply to the consent-region query. The reply may be
// anything a network hands back; the parser must answer, and answer "outside the EEA" (no consent
// question) only when the reply says so: the key, a colon, white space, then false.
#include "src/monetization/ConsentRegion.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    if (chase::IsInsideEeaReply(reply)) {
        return 0;
    }
    constexpr std::string_view Key = "\"is_request_in_eea_or_unknown\":";
    const std::size_t found = reply.find(Key.substr(1));
    if (found == std::string_view::npos) {
        std::abort();
    }
    std::size_t value = found + Key.size() - 1;
    while (value < reply.size() && std::isspace(static_cast<unsigned char>(reply[value])) != 0) {
        ++value;
    }
    if (reply.substr(value, 5) != "false") {
        std::abort();
    }
    return 0;
}
